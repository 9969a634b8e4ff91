#pragma once
// One operation at a time per install folder, across processes: two installers
// started together on one folder would otherwise pass their files through the
// same temporary names and break each other's writes.

#include <windows.h>

#include <string>
#include <utility>

#include "common/handles.h"
#include "common/result.h"

namespace vornel {

// How long a run waits for the folder before it gives up without changing
// anything: long enough for another run's shortcut script on a slow machine.
inline constexpr DWORD FOLDER_LOCK_WAIT_MS = 60000;

inline constexpr const char* FOLDER_BUSY_MESSAGE =
    "Une autre installation de Vornel est en cours dans ce dossier. Attends qu'elle se termine, puis réessaie.";

// The folder as every spelling of it gives it: made absolute, '/' as '\',
// without the "\\?\" prefix and trailing separators, lower-cased. It does not
// ask the file system about the folder, which may not exist yet.
std::string folder_lock_key(const std::wstring& dir);

// The name of the lock of that folder, in the session's namespace.
std::wstring folder_lock_name(const std::wstring& dir);

// Held by the thread that took it, until it goes.
class FolderLock {
public:
    FolderLock(FolderLock&&) noexcept = default;
    FolderLock& operator=(FolderLock&&) = delete;
    ~FolderLock() {
        if (mutex_.valid()) ReleaseMutex(mutex_.get());
    }

private:
    friend Result<FolderLock> lock_install_folder(const std::wstring& dir);
    explicit FolderLock(UniqueHandle mutex) : mutex_(std::move(mutex)) {}
    UniqueHandle mutex_;
};

// Takes the folder's lock, waiting while another run holds it; a lock whose
// holder died is taken over at once. Past the wait, FOLDER_BUSY_MESSAGE.
Result<FolderLock> lock_install_folder(const std::wstring& dir);

}  // namespace vornel
