#include "engine/folder_lock.h"

#include <optional>
#include <utility>

#include "common/error_text.h"
#include "common/lowercase.h"
#include "common/system.h"
#include "common/text.h"
#include "engine/payload.h"
#include "engine/test_seams.h"

namespace vornel {
namespace {

// Set only by ScopedFolderLockWait.
thread_local std::optional<DWORD> wait_override;

// The lock itself cannot be had (another kind of object holds its name, the
// system is out of handles): nothing is done without it.
UserMessage lock_error() {
    return {fill("Impossible de réserver le dossier d'installation ({}).", {error_text(IoFailure::last_error())})};
}

}  // namespace

std::string folder_lock_key(const std::wstring& dir) {
    std::wstring path = dir;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    if (path.starts_with(L"\\\\?\\UNC\\")) path.erase(2, 6);  // \\?\UNC\server\share -> \\server\share
    else if (path.starts_with(L"\\\\?\\")) path.erase(0, 4);
    if (auto full = full_path_name(path)) path = std::move(*full);
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return to_lower(to_utf8_lossy(path));
}

std::wstring folder_lock_name(const std::wstring& dir) {
    // A kernel object's name is short and holds no '\' after its namespace:
    // the folder goes in as a digest of its one spelling.
    const std::string key = folder_lock_key(dir);
    const std::string digest = fnv1a64_hex({reinterpret_cast<const std::uint8_t*>(key.data()), key.size()});
    return L"Local\\Vornel-Installateur-dossier-" + to_wide(digest);
}

Result<FolderLock> lock_install_folder(const std::wstring& dir) {
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, folder_lock_name(dir).c_str()));
    if (!mutex.valid()) return lock_error();
    switch (WaitForSingleObject(mutex.get(), wait_override.value_or(FOLDER_LOCK_WAIT_MS))) {
        case WAIT_OBJECT_0:
        case WAIT_ABANDONED:  // its holder ended without letting go: what it left is a folder like any other
            return FolderLock(std::move(mutex));
        case WAIT_TIMEOUT:
            return UserMessage{FOLDER_BUSY_MESSAGE};
        default:
            return lock_error();
    }
}

ScopedFolderLockWait::ScopedFolderLockWait(DWORD wait_ms) : previous_(wait_override) { wait_override = wait_ms; }

ScopedFolderLockWait::~ScopedFolderLockWait() { wait_override = previous_; }

}  // namespace vornel
