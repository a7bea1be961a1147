/*
 * Holds message texts by language and looks them up by number or by key within a catalog, trying
 * the current language and then English. Construction merges the compiled English texts and notes
 * their catalog names; LoadDirectory later looks for files under those names only and merges them
 * over what is there. The public methods other than Instance take the mutex, while Merge and
 * TextsOf rely on the caller holding it. Lookups return copies, so a result stays valid when a
 * later load replaces the text.
 */
#include "VELCatalogStore.h"

#include <algorithm>
#include <cstdint>

#include "VELCatalogEnglish.h"
#include "VELCatalogParser.h"
#include "VELOS.h"

namespace {

// These codes are both the languages SetLanguage accepts and the subfolder names LoadDirectory
// reads.
const char* const kLanguages[] = {"en", "fr"};
const char* const kEnglish = "en";
// A catalog is a few kilobytes; a file far larger is not one.
constexpr std::uint64_t kMostCatalogBytes = std::uint64_t{16} << 20;

bool IsKnownLanguage(const std::string& iLanguage) {
  return std::find(std::begin(kLanguages), std::end(kLanguages), iLanguage) != std::end(kLanguages);
}

// The whole content of a catalog file; nothing when it cannot be read.
std::optional<std::string> ReadCatalogFile(const std::string& iNativePath) {
  std::string content;
  if (!velos::ReadNativeFile(iNativePath, kMostCatalogBytes, content).ok()) return std::nullopt;
  return content;
}

// The native path has to be converted before its entry can be queried; a failure of either step
// counts as not a directory.
bool IsDirectory(const std::string& iNativeFolder) {
  std::string windows;
  if (!velos::FromNative(iNativeFolder, windows).ok()) return false;
  velos::EntryInfo info;
  return velos::GetEntryInfo(windows, info, velos::AccessChecks::None).ok() &&
         info.kind == velos::EntryKind::Directory;
}

}  // namespace

VELCatalogStore& VELCatalogStore::Instance() {
  // The language runs this initialization once even when several threads arrive together, so the
  // constructor can merge without the lock.
  static VELCatalogStore store;
  return store;
}

VELCatalogStore::VELCatalogStore() {
  for (const VELCompiledCatalog& catalog : VELCompiledEnglishCatalogs()) {
    _catalogNames.emplace_back(catalog.name);
    Merge(kEnglish, catalog.name, catalog.text);
  }
}

// A later text replaces an earlier one entry by entry, so a partial file leaves the other texts
// alone. Numbers share one map across all catalogs of a language, so the same number in two
// catalogs keeps the text merged last; textual keys are separate for each catalog.
void VELCatalogStore::Merge(const std::string& iLanguage, const std::string& iCatalog,
                            const std::string& iFileText) {
  Texts& texts = _texts[iLanguage];
  for (VELCatalogEntry& entry : VELParseCatalogText(iFileText)) {
    int number = 0;
    if (VELCatalogMessageNumber(entry.key, number)) {
      texts.numbers[number] = std::move(entry.text);
    } else {
      texts.keys[iCatalog][entry.key] = std::move(entry.text);
    }
  }
}

const VELCatalogStore::Texts* VELCatalogStore::TextsOf(const std::string& iLanguage) const {
  const auto found = _texts.find(iLanguage);
  return found == _texts.end() ? nullptr : &found->second;
}

// An unknown language is not ignored: the store switches to English and returns false.
bool VELCatalogStore::SetLanguage(const std::string& iLanguage) {
  std::lock_guard<std::mutex> lock(_mutex);
  const bool known = IsKnownLanguage(iLanguage);
  _language = known ? iLanguage : kEnglish;
  return known;
}

std::string VELCatalogStore::Language() {
  std::lock_guard<std::mutex> lock(_mutex);
  return _language;
}

// Returns -1 for an empty path or one that is not a directory, otherwise the number of files read,
// which may be 0. With catalog "A", the files tried are "en/A.cat" and "fr/A.cat" under the
// folder; one that can't be read is skipped. The lock is held throughout, so lookups wait until
// the load is finished.
int VELCatalogStore::LoadDirectory(const std::string& iNativeFolder) {
  if (iNativeFolder.empty() || !IsDirectory(iNativeFolder)) return -1;
  std::lock_guard<std::mutex> lock(_mutex);
  int read = 0;
  for (const char* language : kLanguages) {
    for (const std::string& catalog : _catalogNames) {
      const std::string path = iNativeFolder + "/" + language + "/" + catalog + ".cat";
      if (std::optional<std::string> text = ReadCatalogFile(path)) {
        Merge(language, catalog, *text);
        ++read;
      }
    }
  }
  return read;
}

std::optional<std::string> VELCatalogStore::FindNumber(int iNumber) {
  std::lock_guard<std::mutex> lock(_mutex);
  // With English current the same texts are searched twice, which changes nothing in the result.
  for (const std::string& language : {_language, std::string(kEnglish)}) {
    if (const Texts* texts = TextsOf(language)) {
      const auto found = texts->numbers.find(iNumber);
      if (found != texts->numbers.end()) return found->second;
    }
  }
  return std::nullopt;
}

std::optional<std::string> VELCatalogStore::FindKey(const std::string& iKey, const std::string& iCatalog) {
  std::lock_guard<std::mutex> lock(_mutex);
  for (const std::string& language : {_language, std::string(kEnglish)}) {
    const Texts* texts = TextsOf(language);
    if (!texts) continue;
    const auto catalog = texts->keys.find(iCatalog);
    // A catalog absent in the current language moves the search on to English rather than ending
    // it.
    if (catalog == texts->keys.end()) continue;
    const auto found = catalog->second.find(iKey);
    if (found != catalog->second.end()) return found->second;
  }
  return std::nullopt;
}
