// The catalog store: the texts of every language, the compiled-in English first, then what catalog files
// add. One store per process, guarded by its own lock.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class VELCatalogStore {
 public:
  static VELCatalogStore& Instance();

  bool SetLanguage(const std::string& iLanguage);
  std::string Language();
  int LoadDirectory(const std::string& iNativeFolder);

  // The text in the current language, else in English; nothing when neither has one.
  std::optional<std::string> FindNumber(int iNumber);
  std::optional<std::string> FindKey(const std::string& iKey, const std::string& iCatalog);

 private:
  VELCatalogStore();
  struct Texts {
    std::map<int, std::string> numbers;
    std::map<std::string, std::map<std::string, std::string>> keys;  // catalog -> key -> text
  };
  void Merge(const std::string& iLanguage, const std::string& iCatalog, const std::string& iFileText);
  const Texts* TextsOf(const std::string& iLanguage) const;

  std::mutex _mutex;
  std::string _language = "en";
  std::map<std::string, Texts> _texts;     // language -> texts
  std::vector<std::string> _catalogNames;  // the catalogs that a folder may hold
};
