// Placeholder until the association lands.
#include "engine/association.h"

namespace vornel {
Status register_file_association(const std::wstring&) { return {}; }
Status remove_association_if_ours(const std::wstring&) { return {}; }
}  // namespace vornel
