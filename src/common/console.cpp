#include "common/console.h"

#include <windows.h>

#include <string>

#include "common/text.h"

namespace vornel {

void write_line(Stream stream, std::string_view text) {
    const HANDLE handle = GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    std::string line(text);
    line += '\n';
    DWORD mode = 0;
    if (GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode) && GetConsoleOutputCP() != CP_UTF8) {
        const std::wstring wide = to_wide(line);
        DWORD written = 0;
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    // One write per line keeps lines whole, and in order across both streams.
    // A failed write (a reader that went away) changes nothing for the run.
    std::size_t done = 0;
    while (done < line.size()) {
        DWORD written = 0;
        if (!WriteFile(handle, line.data() + done, static_cast<DWORD>(line.size() - done), &written, nullptr) ||
            written == 0)
            return;
        done += written;
    }
}

}  // namespace vornel
