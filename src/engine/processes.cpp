// Placeholder until launching and self-deletion land.
#include "engine/processes.h"

namespace vornel {
Status launch_app(const std::wstring&) { return UserMessage{"Impossible de lancer Vornel."}; }
void schedule_self_delete(const std::wstring&, const std::wstring&) {}
}  // namespace vornel
