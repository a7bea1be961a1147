// The English catalogs compiled into the library: the text of each file of catalogs/en, generated from it
// at configure time, so that the platform speaks with no catalog file installed.
#pragma once

#include <span>

struct VELCompiledCatalog {
  const char* name;  // the catalog name (the file name without ".cat")
  const char* text;  // the whole file
};

std::span<const VELCompiledCatalog> VELCompiledEnglishCatalogs();
