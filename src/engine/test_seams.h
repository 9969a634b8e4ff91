#pragma once
// Everything a test can bend in the engine, in one place. Each seam stands
// for a failure that Wine cannot be made to give for real; each lives on the
// thread that made it, so the tests running beside it meet the real system.
// Nothing outside the tests makes one of these.

#include <windows.h>

#include <optional>
#include <string>

namespace vornel {

// A refusal that this thread's registry writes meet while the object lives,
// for the refusals that Wine's registry cannot be made to give (a single
// value refused, a tree that cannot be deleted). One at a time.
class ScopedRegistryRefusal {
public:
    // The write of value `name` under `key` fails with `status`.
    static ScopedRegistryRefusal of_value(std::wstring key, std::wstring name, LSTATUS status);
    // Deleting the tree of `key` fails with `status`.
    static ScopedRegistryRefusal of_tree_deletion(std::wstring key, LSTATUS status);

    ScopedRegistryRefusal(const ScopedRegistryRefusal&) = delete;
    ScopedRegistryRefusal& operator=(const ScopedRegistryRefusal&) = delete;
    ~ScopedRegistryRefusal();

    std::wstring key;
    std::optional<std::wstring> value_name;  // none: the tree deletion is refused
    LSTATUS status;

private:
    ScopedRegistryRefusal(std::wstring key, std::optional<std::wstring> value_name, LSTATUS status);
};

// While one of these lives, update_shortcuts on the thread that made it
// starts `program` in place of the system folder's PowerShell. A test can
// then show a machine without PowerShell while the other tests, running at
// the same time, keep the one in the shared system folder.
class PowershellOverride {
public:
    explicit PowershellOverride(std::wstring program);
    ~PowershellOverride();
    PowershellOverride(const PowershellOverride&) = delete;
    PowershellOverride& operator=(const PowershellOverride&) = delete;

private:
    std::wstring program_;
    const std::wstring* previous_;
};

// While one of these lives, this thread's writes into a file that carries the
// read-only mark, and renames over one, are refused with 5 as Windows refuses
// them; Wine running as root lets them through.
class ScopedReadOnlyEnforcement {
public:
    ScopedReadOnlyEnforcement();
    ~ScopedReadOnlyEnforcement();
    ScopedReadOnlyEnforcement(const ScopedReadOnlyEnforcement&) = delete;
    ScopedReadOnlyEnforcement& operator=(const ScopedReadOnlyEnforcement&) = delete;

private:
    bool previous_;
};

// While one of these lives, this thread's operations wait at most `wait_ms`
// for an install folder that another run holds, instead of a minute.
class ScopedFolderLockWait {
public:
    explicit ScopedFolderLockWait(DWORD wait_ms);
    ~ScopedFolderLockWait();
    ScopedFolderLockWait(const ScopedFolderLockWait&) = delete;
    ScopedFolderLockWait& operator=(const ScopedFolderLockWait&) = delete;

private:
    std::optional<DWORD> previous_;
};

}  // namespace vornel
