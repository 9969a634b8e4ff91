#pragma once
// The ".vornel" project file association under HKCU\Software\Classes.

#include <string>

#include "common/result.h"

namespace vornel {

Status register_file_association(const std::wstring& dir);
Status remove_association_if_ours(const std::wstring& dir);

}  // namespace vornel
