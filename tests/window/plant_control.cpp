// Loads each library named on its command line the plain way, without
// restricting where the system looks: proof that a planted copy beside a
// program is found when nothing stops it.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    int loaded = 0;
    for (int i = 1; i < argc; ++i)
        if (LoadLibraryW(argv[i])) ++loaded;
    return loaded;
}
