// Writes the application's icon file, drawn by the logo rasterizer at every
// size of the icon. assets/Vornel.ico is its output, kept in the tree and
// embedded in the installer; icon_file_test fails when the two differ.
//
// To regenerate it after a change to the logo, from the top of the tree:
//   tools/build.sh build
//   WINEDEBUG=-all wine build/make_icon.exe assets/Vornel.ico

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "icon_file.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: make_icon <output .ico file>\n", stderr);
        return 2;
    }
    const std::vector<std::uint8_t> bytes = vornel::make_app_icon_file();
    std::ofstream out(std::filesystem::path(argv[1]), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fputs("make_icon: the icon file could not be written\n", stderr);
        return 1;
    }
    std::printf("make_icon: %zu bytes written\n", bytes.size());
    return 0;
}
