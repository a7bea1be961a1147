#include "VELDocumentTypes.h"

#include <mutex>
#include <unordered_map>

#include "VELOS.h"

namespace {

// Extension (case-folded) -> type name. Kept for the life of the process.
class TypeTable {
 public:
  static TypeTable& Get() {
    static TypeTable* const table = new TypeTable;
    return *table;
  }

  void Set(const VELUnicodeString& iExtension, const VELUnicodeString& iTypeName) {
    std::lock_guard<std::mutex> lock(_mutex);
    _types[Key(iExtension)] = iTypeName;
  }

  VELUnicodeString Find(const VELUnicodeString& iExtension) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _types.find(Key(iExtension));
    return found != _types.end() ? found->second : VELUnicodeString();
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _types.clear();
  }

 private:
  static VELUnicodeString Key(const VELUnicodeString& iExtension) {
    return VELUnicodeString(velos::FoldCase(iExtension.Utf16()));
  }

  mutable std::mutex _mutex;
  std::unordered_map<VELUnicodeString, VELUnicodeString> _types;
};

// The extension of the file name at the end of iPath: the text after its last dot, "" when it has none.
std::u16string_view ExtensionOf(const std::u16string& iPath) {
  const std::u16string_view path(iPath);
  const std::size_t separator = path.find_last_of(u"\\/");
  const std::u16string_view name = separator == std::u16string_view::npos ? path : path.substr(separator + 1);
  const std::size_t dot = name.rfind(u'.');
  return dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot + 1);
}

}  // namespace

void VELDocumentTypes::Register(const VELUnicodeString& iExtension, const VELUnicodeString& iTypeName) {
  // An empty extension would make every name ending in a dot typed.
  if (iExtension.IsEmpty()) return;
  TypeTable::Get().Set(iExtension, iTypeName);
}

VELUnicodeString VELDocumentTypes::TypeOfPath(const VELUnicodeString& iPath) {
  const std::u16string_view extension = ExtensionOf(iPath.Utf16());
  if (extension.empty()) return {};
  return TypeTable::Get().Find(VELUnicodeString(std::u16string(extension)));
}

void VELDocumentTypes::Clear() {
  TypeTable::Get().Clear();
}
