#pragma once
// The records that the engine, the main routine and the window pass around.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace vornel {

// The options record, built once by the main routine from the command line.
// `register_` stands for the "register" flag, a reserved word in C++.
struct InstallOptions {
    std::wstring dir;                          // install folder, no trailing '\'
    std::optional<std::wstring> shortcut_root;  // replaces the user's Start menu and Desktop
    bool shortcuts = true;
    bool desktop = true;
    bool register_ = true;  // uninstall entry and association
    bool associate = true;
    friend bool operator==(const InstallOptions&, const InstallOptions&) = default;
};

// Handed back by an uninstall run by the uninstaller copy itself: the copy
// cannot delete its own file while it runs.
struct SelfDeleteRequest {
    std::wstring uninstaller;
    std::wstring dir;
};

// The engine's success value.
struct Outcome {
    std::vector<std::string> warnings;
    std::optional<SelfDeleteRequest> self_delete;
};

// Called synchronously before each step with a strictly increasing fraction.
using ProgressFn = std::function<void(float fraction, std::string_view step)>;

}  // namespace vornel
