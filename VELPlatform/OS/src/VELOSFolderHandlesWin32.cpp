// Folder handles on Windows: calls name whole paths, so the object keeps nothing.
#include "VELOS.h"

namespace velos {

struct FolderHandles::Kept {};

FolderHandles::FolderHandles(Lookups /*lookups*/) {}

FolderHandles::~FolderHandles() = default;

}  // namespace velos
