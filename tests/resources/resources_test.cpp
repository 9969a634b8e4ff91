// The built installer's own resources, read back the way Windows reads them:
// the manifest through an activation context, the French version block
// through the version API, the icon through the resource and icon APIs.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "icon_raster.h"
#include "resources/resource_ids.h"
#include "support/test_support.h"

namespace vornel::test {
namespace {

// The installer mapped for its resources only; nothing of it runs.
class InstallerResources : public ::testing::Test {
protected:
    void SetUp() override {
        // The fatal check after this call makes gtest skip the test body when the mapping fails,
        // yet TearDown still runs, which is why it looks at `module_` before freeing it.
        module_ = LoadLibraryExW(installer_exe().c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr) << os_error_text(GetLastError());
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
    }

    // The bytes of one resource, empty when it is missing.
    std::string_view resource(const wchar_t* type, const wchar_t* name) const {
        // FindResourceW takes the name before the type, the reverse of this helper's own
        // parameters.
        HRSRC found = FindResourceW(module_, name, type);
        if (!found) return {};
        HGLOBAL loaded = LoadResource(module_, found);
        const void* data = loaded ? LockResource(loaded) : nullptr;
        if (!data) return {};
        // The view points into the mapped module and owns nothing, so it holds only until TearDown
        // frees `module_`.
        return {static_cast<const char*>(data), SizeofResource(module_, found)};
    }

    HMODULE module_ = nullptr;
};

// A failed query comes back as its error number in angle brackets, for instance `<2>`, so the
// caller's comparison fails and shows the reason without a separate check.
std::wstring query_setting(HANDLE context, const wchar_t* name_space, const wchar_t* name) {
    wchar_t buffer[256] = {};
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, context, name_space, name, buffer, 256, &written)) return L"<" + std::to_wstring(GetLastError()) + L">";
    return buffer;
}

TEST_F(InstallerResources, ManifestRunsAsInvokerWithLongPathsAndPerMonitorDpi) {
    // A source manifest that can't be read counts as empty and so differs from whatever manifest
    // was embedded.
    const std::string_view embedded = resource(RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID);
    EXPECT_EQ(std::string(embedded), read_file(source_path(L"src\\resources\\installer.manifest")).value_or(""));

    // The loader's own parser: a manifest it rejects would stop the program
    // from starting at all.
    ACTCTXW request = {};
    request.cbSize = sizeof request;
    // Without this flag CreateActCtxW would ignore `lpResourceName`, which says where in the
    // executable the manifest lies.
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    // `request` keeps only a pointer to the path, so the string needs a name and must live until
    // CreateActCtxW has returned.
    const std::wstring exe = installer_exe();
    request.lpSource = exe.c_str();
    request.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
    HANDLE context = CreateActCtxW(&request);
    // CreateActCtxW reports failure with INVALID_HANDLE_VALUE, not null.
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << os_error_text(GetLastError());

    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION run_level = {};
    EXPECT_TRUE(QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext, &run_level,
                             sizeof run_level, nullptr));
    // Run as invoker, the program takes the rights of whoever starts it and asks for no elevation.
    EXPECT_EQ(run_level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_FALSE(run_level.UiAccess);

    // A setting is found only under the namespace that defines it: `dpiAware` belongs to the 2005
    // one, `longPathAware` and `dpiAwareness` to the 2016 one.
    const wchar_t* const settings_2005 = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
    const wchar_t* const settings_2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";
    EXPECT_EQ(query_setting(context, settings_2016, L"longPathAware"), L"true");
    EXPECT_EQ(query_setting(context, settings_2005, L"dpiAware"), L"true/pm");
    EXPECT_EQ(query_setting(context, settings_2016, L"dpiAwareness"), L"PerMonitorV2, PerMonitor");
    // Only EXPECT checks follow the creation of the context, so a failed one still reaches this
    // release.
    ReleaseActCtx(context);
}

TEST(InstallerVersion, FrenchBlockHoldsTheSevenStrings) {
    const std::wstring exe = installer_exe();
    DWORD ignored = 0;
    // A size of 0 means failure; the second argument carries nothing the later calls need.
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u) << os_error_text(GetLastError());
    std::vector<std::uint8_t> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, block.data())) << os_error_text(GetLastError());

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
    // The length is in bytes here: one translation is two 16-bit words, the language and then the
    // code page. A second translation would make it 8.
    ASSERT_EQ(length, 4u) << "one translation";
    const WORD* translation = static_cast<const WORD*>(value);
    // The primary language 0x0C with sublanguage 1 gives (1 << 10) | 0x0C = 0x040C.
    EXPECT_EQ(translation[0], 0x040C) << "French (France)";
    EXPECT_EQ(translation[1], 1200) << "UTF-16";

    struct Case {
        const wchar_t* name;
        const char* expected;
    };
    const Case cases[] = {
        {L"CompanyName", "Vornel"},
        {L"ProductName", "Vornel"},
        {L"FileDescription", "Installateur de Vornel"},
        {L"FileVersion", "0.1.0"},
        {L"ProductVersion", "0.1.0"},
        {L"InternalName", "Vornel-Installateur"},
        {L"OriginalFilename", "Vornel-Installateur.exe"},
    };
    for (const Case& c : cases) {
        // The string table is named by the two translation words in hexadecimal: 0x040C, then 1200
        // = 0x04B0. Changing either one in the resource changes this path too.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040C04B0\\") + c.name;
        value = nullptr;
        length = 0;
        // Fatal, because the next line reads through `value`, which stays null when the string is
        // missing. On success it points into `block`, so nothing is freed.
        ASSERT_TRUE(VerQueryValueW(block.data(), path.c_str(), &value, &length)) << narrow(c.name);
        EXPECT_EQ(narrow(static_cast<const wchar_t*>(value)), c.expected) << narrow(c.name);
    }
}

TEST_F(InstallerResources, VersionResourceIsFiledUnderFrench) {
    // The translation words checked above are data inside the block; the language under which the
    // resource itself is filed is separate, and only a lookup by exact language shows it.
    EXPECT_NE(FindResourceExW(module_, RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO),
                              MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH)),
              nullptr);
}

// Appends one name to the vector passed through the last parameter. A name that is a string is
// recorded as all bits set, which can't equal an integer id because those fit in 16 bits.
// Returning TRUE keeps the enumeration going.
BOOL CALLBACK collect_name(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
    reinterpret_cast<std::vector<ULONG_PTR>*>(names)->push_back(
        IS_INTRESOURCE(name) ? reinterpret_cast<ULONG_PTR>(name) : ~ULONG_PTR{0});
    return TRUE;
}

// Reads a little-endian 16-bit number: bytes 2C 01 give 0x012C = 300. The casts keep a byte of
// 0x80 or more from being sign-extended where char is signed, and `at` throws when the read would
// pass the end.
std::uint32_t u16(std::string_view b, std::size_t at) {
    return static_cast<std::uint8_t>(b.at(at)) | static_cast<std::uint8_t>(b.at(at + 1)) << 8;
}
// The low half comes first: 78 56 34 12 gives 0x5678 | 0x1234 << 16 = 0x12345678.
std::uint32_t u32(std::string_view b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

TEST_F(InstallerResources, IconGroupHoldsTheNineImagesOfTheIconFile) {
    // The shell shows an executable's first icon group.
    std::vector<ULONG_PTR> groups;
    EnumResourceNamesW(module_, RT_GROUP_ICON, collect_name, reinterpret_cast<LONG_PTR>(&groups));
    ASSERT_FALSE(groups.empty());
    EXPECT_EQ(groups.front(), ULONG_PTR{IDI_APP_ICON});

    const std::string_view group = resource(RT_GROUP_ICON, MAKEINTRESOURCEW(IDI_APP_ICON));
    const std::string ico = read_file(source_path(L"assets\\Vornel.ico")).value_or("");
    // A 6-byte header and nine 14-byte entries make 132 bytes. Fatal, since the loop below indexes
    // the entries directly.
    ASSERT_EQ(group.size(), 6u + 9 * 14);
    // The header holds three 16-bit numbers: a reserved one, the type at offset 2 and the image
    // count at offset 4.
    EXPECT_EQ(u16(group, 2), 1u) << "icon";
    ASSERT_EQ(u16(group, 4), 9u);
    const std::uint32_t sizes[] = {16, 20, 24, 32, 40, 48, 64, 128, 256};
    for (std::size_t n = 0; n < 9; ++n) {
        SCOPED_TRACE("image of " + std::to_string(sizes[n]) + " pixels");
        const std::size_t entry = 6 + 14 * n;
        // The width is a single byte, which can't hold 256; the format writes 0 for it, hence 256
        // % 256 = 0 while 128 stays 128.
        EXPECT_EQ(static_cast<std::uint8_t>(group[entry]), sizes[n] % 256) << "width";
        EXPECT_EQ(static_cast<std::uint8_t>(group[entry + 1]), sizes[n] % 256) << "height";
        EXPECT_EQ(u16(group, entry + 6), 32u) << "bits per pixel";

        // Each image is the icon file's image, byte for byte.
        const std::string_view image = resource(RT_ICON, MAKEINTRESOURCEW(u16(group, entry + 12)));
        // Entries in the .ico file take 16 bytes, not 14, because they end in a 4-byte file offset
        // where the group has a 2-byte id. The second one starts at 22 here and at 20 in the
        // group. Using the same `n` for both also requires the two to list their images in the
        // same order.
        const std::size_t ico_entry = 6 + 16 * n;
        ASSERT_GE(ico.size(), ico_entry + 16);
        const std::size_t offset = u32(ico, ico_entry + 12);
        const std::size_t bytes = u32(ico, ico_entry + 8);
        EXPECT_EQ(u32(group, entry + 8), bytes);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both images' bytes.
        EXPECT_TRUE(image == std::string_view(ico).substr(offset, bytes));
    }
}

TEST_F(InstallerResources, SixtyFourPixelIconShowsTheLogo) {
    // Loaded without LR_SHARED, the icon belongs to this test, which has to destroy it.
    HICON icon = static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(IDI_APP_ICON), IMAGE_ICON, 64, 64, 0));
    ASSERT_NE(icon, nullptr) << os_error_text(GetLastError());
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    // GetIconInfo made its own copies of the two bitmaps, so the icon can go now; the copies are
    // deleted once the pixels have been read.
    DestroyIcon(icon);

    BITMAP colour = {};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, 64);
    EXPECT_EQ(colour.bmHeight, 64);

    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = 64;
    format.bmiHeader.biHeight = -64;  // rows from the top, as the rasterizer gives them
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    // At 4 bytes a pixel a row takes 256 bytes, already a multiple of four, so there is no padding
    // between rows and pixel `p` starts at `p * 4`.
    std::vector<std::uint8_t> bgra(64 * 64 * 4);
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, info.hbmColor, 0, 64, bgra.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // Both bitmaps are released before the row count is checked, so a failed assertion leaves none
    // behind.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    ASSERT_EQ(rows, 64);

    const std::vector<std::uint8_t> logo = rasterize_icon(64);
    int wrong = 0;
    for (std::size_t p = 0; p < 64 * 64; ++p) {
        const std::uint8_t* want = &logo[p * 4];
        const std::uint8_t* got = &bgra[p * 4];
        // GetDIBits gives blue, green, red, alpha while the rasterizer gives red first, so bytes 0
        // and 2 trade places.
        if (got[0] != want[2] || got[1] != want[1] || got[2] != want[0] || got[3] != want[3]) {
            // Every differing pixel is counted but only the first five are printed, as row and
            // column: `p` = 130 is reported as 2, 2.
            if (wrong++ < 5) {
                ADD_FAILURE() << "pixel " << p / 64 << ", " << p % 64 << ": got BGRA " << int{got[0]} << " "
                              << int{got[1]} << " " << int{got[2]} << " " << int{got[3]};
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(InstallerFile, SectionsStartOnPageBoundariesInTheFile) {
    // Aligned that way, the loader can map the sections instead of copying
    // them; Windows requires the section alignment to be at least the file
    // alignment, both powers of two, and every offset and size a multiple.
    const std::string pe = read_file(installer_exe()).value_or("");
    // Checked before the copy below, which would otherwise read past the end of an empty or
    // unreadable file.
    ASSERT_GT(pe.size(), 4096u);
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, pe.data(), sizeof dos);
    ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
    IMAGE_NT_HEADERS64 nt;
    std::memcpy(&nt, pe.data() + dos.e_lfanew, sizeof nt);
    ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
    // A 32-bit optional header lays its fields out differently, so the values below mean something
    // only once this has matched.
    ASSERT_EQ(nt.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
    const DWORD file_alignment = nt.OptionalHeader.FileAlignment;
    const DWORD section_alignment = nt.OptionalHeader.SectionAlignment;
    EXPECT_EQ(file_alignment, 4096u);
    EXPECT_EQ(section_alignment, 4096u);
    EXPECT_EQ(nt.OptionalHeader.SizeOfHeaders % file_alignment, 0u);
    EXPECT_EQ(nt.OptionalHeader.SizeOfImage % section_alignment, 0u);
    // The section table follows the optional header, whose length the file header gives. With
    // `e_lfanew` = 128 and an optional header of 240 bytes it starts at 128 + 24 + 240 = 392.
    const std::size_t table = dos.e_lfanew + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                              nt.FileHeader.SizeOfOptionalHeader;
    std::uint64_t end_of_sections = 0;
    for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER section;
        std::memcpy(&section, pe.data() + table + i * sizeof section, sizeof section);
        const char* raw_name = reinterpret_cast<const char*>(section.Name);
        // A name of exactly eight characters has no terminating NUL, so the length is bounded.
        const std::string name(raw_name, strnlen(raw_name, 8));
        EXPECT_EQ(section.VirtualAddress % section_alignment, 0u) << name;
        EXPECT_EQ(section.PointerToRawData % file_alignment, 0u) << name;
        EXPECT_EQ(section.SizeOfRawData % file_alignment, 0u) << name;
        // A section without raw data, such as one for zero-initialized variables, takes no room in
        // the file, and its file pointer says nothing about the end.
        if (section.SizeOfRawData > 0) {
            EXPECT_GE(section.PointerToRawData, nt.OptionalHeader.SizeOfHeaders) << name;
            // The largest end is kept, so the result doesn't depend on the order of the section
            // table.
            end_of_sections =
                std::max<std::uint64_t>(end_of_sections, section.PointerToRawData + section.SizeOfRawData);
        }
    }
    // A file cut short fails as well, and so would one with a signature appended, since that is
    // stored after the sections.
    EXPECT_EQ(end_of_sections, pe.size());  // nothing hangs past the last section
}

}  // namespace
}  // namespace vornel::test
