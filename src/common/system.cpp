/*
 * Wraps Windows calls so that callers get an optional or an IoFailure instead of sentinel values
 * and raw handles. The string queries share a pattern: call with a buffer and, if the answer does
 * not fit, enlarge it and ask again. File reads and writes move the data in bounded chunks, and
 * UniqueFile closes the handle on early returns. Error codes are fetched before that closing can
 * run another system call and disturb them.
 */
#include "common/system.h"

#include <algorithm>
#include <vector>

#include "common/handles.h"

namespace vornel {

std::optional<std::wstring> get_env(const wchar_t* name) {
    std::vector<wchar_t> buffer(256);
    for (;;) {
        // Cleared first, so that a stale ERROR_ENVVAR_NOT_FOUND from an earlier call cannot make
        // an empty value look unset.
        SetLastError(ERROR_SUCCESS);
        const DWORD n = GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) {
            // An empty value also gives 0, but leaves the last error alone.
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::wstring();
        }
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        // When the buffer is too small, n includes the terminating null: a value of 300 characters
        // gives 301, and the next call returns 300, which fits. It stays a loop because the value
        // may grow between two calls.
        buffer.resize(n);
    }
}

std::optional<std::wstring> own_executable_path(DWORD* error) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        const DWORD code = GetLastError();
        if (n == 0) {
            if (error) *error = code;
            return std::nullopt;
        }
        // Unlike the other queries, this call does not tell the needed size: it cuts the path and
        // returns the buffer size, so a full buffer means "try a larger one".
        if (n < buffer.size() && code != ERROR_INSUFFICIENT_BUFFER) return std::wstring(buffer.data(), n);
        // Bounds the doubling: from MAX_PATH (260) the sizes run 520, 1040 and so on up to 33280,
        // and a path that does not fit even there is reported as an error.
        if (buffer.size() >= 32768) {
            if (error) *error = ERROR_INSUFFICIENT_BUFFER;
            return std::nullopt;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<DWORD> file_attributes(const std::wstring& path, DWORD* error) {
    // Opening the object itself (no access asked, everything shared) follows
    // links the way a metadata query does, and works on folders too.
    UniqueFile file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) {
        if (error) *error = GetLastError();
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) {
        if (error) *error = GetLastError();
        return std::nullopt;
    }
    return info.dwFileAttributes;
}

// False also when the path cannot be examined, so false here and from is_existing_directory
// together does not prove that nothing is there.
bool is_existing_file(const std::wstring& path) {
    const auto attributes = file_attributes(path);
    return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool is_existing_directory(const std::wstring& path) {
    const auto attributes = file_attributes(path);
    return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

namespace {

// Reads a whole file into a block that `make` gives for its size; `Bytes` is a
// vector or a ByteBuffer.
template <class Bytes, class Make>
std::optional<Bytes> read_whole_file(const std::wstring& path, DWORD* error, Make make) {
    // Sharing everything lets the read succeed beside other programs that have the file open for
    // writing, which is why its size may change on the way.
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        if (error) *error = GetLastError();
        return std::nullopt;
    }
    const HANDLE raw = file.get();
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(raw, &size)) {
        if (error) *error = GetLastError();
        return std::nullopt;
    }
    // The size is fixed here: bytes appended later are not read, and an empty file skips the loop
    // and gives an empty block, not a failure.
    Bytes bytes = make(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size()) {
        // ReadFile takes a 32-bit count, so a chunk is capped at 16 MiB: a file of 40 MiB is asked
        // for in pieces of 16, 16 and 8 when each read is filled.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 24));
        DWORD got = 0;
        if (!ReadFile(raw, bytes.data() + done, chunk, &got, nullptr)) {
            if (error) *error = GetLastError();
            return std::nullopt;
        }
        if (got == 0) break;  // the file shrank while we read it
        done += got;
    }
    // Chosen at compile time: a ByteBuffer only lowers its size, while a vector is resized. Both
    // drop the tail that was never filled.
    if constexpr (requires { bytes.shrink_to(done); })
        bytes.shrink_to(done);
    else
        bytes.resize(done);
    return bytes;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_file_bytes(const std::wstring& path, DWORD* error) {
    return read_whole_file<std::vector<std::uint8_t>>(path, error,
                                                      [](std::size_t n) { return std::vector<std::uint8_t>(n); });
}

std::optional<ByteBuffer> read_file_buffer(const std::wstring& path, DWORD* error) {
    return read_whole_file<ByteBuffer>(path, error, [](std::size_t n) { return ByteBuffer(n); });
}

std::optional<IoFailure> write_whole_file(const std::wstring& path, std::span<const std::uint8_t> content) {
    // Share mode 0 keeps others from opening the file while it is incomplete.
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (!file.valid()) return IoFailure::last_error();
    // The failure is built as the argument, before this body runs, so it keeps the code of the
    // call that failed and not one from the clean-up. The handle must be closed before the delete,
    // because the file was opened without delete sharing. After a failed CloseHandle the wrapper
    // is already empty and the reset does nothing.
    const auto cut = [&](IoFailure failure) {
        file.reset();
        DeleteFileW(path.c_str());  // best effort: the failure below is what the caller reports
        return failure;
    };
    std::size_t done = 0;
    while (done < content.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1u << 24));
        DWORD written = 0;
        if (!WriteFile(file.get(), content.data() + done, chunk, &written, nullptr)) return cut(IoFailure::last_error());
        // A write that succeeds with no progress would otherwise repeat forever.
        if (written == 0) return cut(IoFailure::from_code(ERROR_WRITE_FAULT));
        done += written;
    }
    // Closing can still fail on a network drive; the data is not safe until then.
    if (!CloseHandle(file.release())) return cut(IoFailure::last_error());
    return std::nullopt;
}

std::optional<std::wstring> system_folder(DWORD* error) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const UINT n = GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
        // Zero is the failure value here; a buffer that is too small gives the needed size
        // instead.
        if (n == 0) {
            if (error) *error = GetLastError();
            return std::nullopt;
        }
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        buffer.resize(n);  // n counts the terminating null here
    }
}

// Works on the text of the path: a result does not mean that the file exists.
std::optional<std::wstring> full_path_name(const std::wstring& path) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (n == 0) return std::nullopt;
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        buffer.resize(n);  // n counts the terminating null here
    }
}

}  // namespace vornel
