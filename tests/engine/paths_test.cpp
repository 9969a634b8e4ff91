// Path texts, the install folder rules, path comparison and the messages for
// failed file-system operations.

#include <gtest/gtest.h>

#include <optional>

#include "common/system.h"
#include "common/winpath.h"
#include "engine/install.h"
#include "engine/paths.h"
#include "engine/test_seams.h"
#include "support/process_watch.h"
#include "support/test_support.h"

namespace vornel::test {
namespace {

// Joining works on the text. A bare drive gets no separator because C:Vornel, relative to the
// current folder of drive C, and C:\Vornel, below its root, are different places.
TEST(PathText, JoinPutsOneBackslashBetween) {
    struct {
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\Apps", L"Vornel", L"C:\\Apps\\Vornel"},
        {L"C:\\Apps\\", L"Vornel", L"C:\\Apps\\Vornel"},   // already ends with a separator
        {L"C:/Apps/", L"Vornel", L"C:/Apps/Vornel"},
        {L"", L"Vornel", L"Vornel"},                      // empty folder: the name alone
        {L"C:", L"Vornel", L"C:Vornel"},                  // bare drive: nothing added
        {L"\\\\srv\\share", L"x", L"\\\\srv\\share\\x"},
    };
    for (const auto& c : cases) EXPECT_EQ(join_path(c.folder, c.name), c.expected) << narrow(c.folder);
}

TEST(PathText, FileNameAndParent) {
    struct {
        const wchar_t* path;
        std::optional<std::wstring> name;
        // nullopt is not the same as an empty parent: a single relative name has an empty parent,
        // while a root has none.
        std::optional<std::wstring> parent;
    } cases[] = {
        {L"C:\\Apps\\Vornel", L"Vornel", L"C:\\Apps"},
        {L"C:\\Apps\\Vornel\\\\", L"Vornel", L"C:\\Apps"},  // trailing separators ignored
        {L"C:\\Vornel", L"Vornel", L"C:\\"},
        {L"C:\\", std::nullopt, std::nullopt},
        {L"C:", std::nullopt, std::nullopt},
        {L"\\", std::nullopt, std::nullopt},
        {L"\\\\srv\\share", std::nullopt, std::nullopt},
        {L"\\\\srv\\share\\", std::nullopt, std::nullopt},
        {L"\\\\srv\\share\\x", L"x", L"\\\\srv\\share\\"},
        {L"Vornel", L"Vornel", L""},  // a relative name has the empty parent
        {L"a\\..", std::nullopt, L"a"},
        {L"a\\b\\.", L"b", L"a"},
        {L"\\\\?\\C:\\x", L"x", L"\\\\?\\C:\\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(file_name(c.path), c.name) << narrow(c.path);
        EXPECT_EQ(parent_path(c.path), c.parent) << narrow(c.path);
    }
}

TEST(PathText, StemAndTemporarySibling) {
    EXPECT_EQ(file_stem(L"Vornel-Installateur.exe"), L"Vornel-Installateur");
    // With several dots the last one counts, as here; a leading dot belongs to the name and does
    // not begin an extension.
    EXPECT_EQ(file_stem(L"archive.tar.gz"), L"archive.tar");
    EXPECT_EQ(file_stem(L".profile"), L".profile");
    EXPECT_EQ(file_stem(L"noext"), L"noext");
    // Same folder, last extension replaced: the temporary file sits beside its target, so the
    // final rename stays on one volume. Vornel.exe and Vornel.ico both become Vornel.tmp, so the
    // two must not be written at the same time.
    EXPECT_EQ(with_tmp_extension(L"C:\\x\\D\u00e9sinstaller Vornel.exe"), L"C:\\x\\D\u00e9sinstaller Vornel.tmp");
    EXPECT_EQ(with_tmp_extension(L"C:\\x\\Vornel.ico"), L"C:\\x\\Vornel.tmp");
    EXPECT_EQ(with_tmp_extension(L"C:\\x.y\\README"), L"C:\\x.y\\README.tmp");
}

TEST(InstallFolderTest, RejectsEmptyAndBareRoots) {
    // A folder is accepted when something is named below the root; relative ones pass too.
    // Refusing bare roots keeps the install from putting its files straight into a drive or a
    // share.
    struct {
        const wchar_t* dir;
        bool valid;
    } cases[] = {
        {L"", false},           {L"C:", false},          {L"C:\\", false},
        {L"\\", false},         {L"\\\\srv\\share", false}, {L"\\\\srv\\share\\", false},
        {L"C:\\Vornel", true},  {L"Vornel", true},       {L"a\\b", true},
        {L"\\\\srv\\share\\Vornel", true},
    };
    for (const auto& c : cases) EXPECT_EQ(is_valid_install_dir(c.dir), c.valid) << narrow(c.dir);
}

// The local folder gets Programs\Vornel added, the profile gets AppData\Local\Programs\Vornel.
// With neither set, the fallback is C:\Programs\Vornel, without the AppData part. An empty
// variable still counts as set, so it does not lead on to the next choice.
TEST(DefaultInstallDir, FollowsLocalAppDataThenProfileThenDriveC) {
    struct {
        std::optional<std::wstring> local_app_data;
        std::optional<std::wstring> user_profile;
        const wchar_t* expected;
    } cases[] = {
        {L"D:\\Users\\joueur\\AppData\\Local", std::nullopt, L"D:\\Users\\joueur\\AppData\\Local\\Programs\\Vornel"},
        {L"", std::nullopt, L"Programs\\Vornel"},  // set but empty: a relative folder
        {std::nullopt, L"D:\\Users\\joueur", L"D:\\Users\\joueur\\AppData\\Local\\Programs\\Vornel"},
        {std::nullopt, std::nullopt, L"C:\\Programs\\Vornel"},
    };
    for (const auto& c : cases) {
        const ScopedEnvVar local(L"LOCALAPPDATA", c.local_app_data);
        const ScopedEnvVar profile(L"USERPROFILE", c.user_profile);
        EXPECT_EQ(default_install_dir(), c.expected) << narrow(c.expected);
    }
}

// The last name decides, compared whole and without letter case: VORNEL is kept, Vornel2 gets a
// folder inside. After a last .. there is no name to compare, so one is added too. A kept path
// comes back with its letter case and trailing backslash as picked.
TEST(NormalizePickedFolder, KeepsAProductFolderAndAddsOneOtherwise) {
    struct {
        const wchar_t* picked;
        const wchar_t* expected;
    } cases[] = {
        {L"D:\\Jeux\\Vornel", L"D:\\Jeux\\Vornel"},
        {L"D:\\Jeux\\VORNEL", L"D:\\Jeux\\VORNEL"},      // any case
        {L"D:\\Jeux\\vOrNeL\\", L"D:\\Jeux\\vOrNeL\\"},  // returned unchanged
        {L"D:\\Jeux", L"D:\\Jeux\\Vornel"},
        {L"D:\\Jeux\\Vornel2", L"D:\\Jeux\\Vornel2\\Vornel"},
        {L"D:\\", L"D:\\Vornel"},
        {L"D:", L"D:Vornel"},
        {L"D:\\Jeux\\..", L"D:\\Jeux\\..\\Vornel"},
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_picked_folder(c.picked), c.expected) << narrow(c.picked);
}

// The four spellings differ in letter case, separators, a trailing backslash and a detour through
// .., yet lead to one folder. It has to exist, since missing paths are compared by their text.
TEST(PathComparison, SpellingsOfOneExistingFolderAreEqual) {
    TempDir temp;
    make_dirs(temp / L"Atelier\\Sous");
    const std::wstring dir = temp / L"Atelier\\Sous";
    std::wstring upper = dir;
    for (auto& c : upper) c = static_cast<wchar_t>(towupper(c));
    std::wstring forward = dir;
    for (auto& c : forward)
        if (c == L'\\') c = L'/';
    EXPECT_TRUE(paths_equal(dir, upper));
    EXPECT_TRUE(paths_equal(dir, forward));
    EXPECT_TRUE(paths_equal(dir, dir + L"\\"));
    EXPECT_TRUE(paths_equal(dir, temp / L"Atelier\\..\\Atelier\\Sous"));
    EXPECT_FALSE(paths_equal(dir, temp / L"Atelier"));
    EXPECT_EQ(comparable_path(dir).rfind("\\\\?\\", 0), 0u) << comparable_path(dir);
}

TEST(PathComparison, AnExistingPathNeverEqualsAMissingOne) {
    TempDir temp;
    make_dirs(temp / L"Atelier");
    // ATELIER2\..\x leads to a name that does not exist, so there is no resolved form to compare
    // with that of the existing folder.
    EXPECT_FALSE(paths_equal(temp / L"Atelier", temp / L"ATELIER2\\..\\x"));
    // Missing paths compare by their own text, lower-cased, trailing '\' removed.
    EXPECT_TRUE(paths_equal(temp / L"Absent\\", temp / L"ABSENT"));
    // Without a file to resolve, the relative path stays relative and both trailing backslashes
    // go.
    EXPECT_EQ(comparable_path(L"Rel\\Ative\\\\"), "rel\\ative");
}

TEST(PathComparison, RunningFromIsTrueOnlyForTheRunningFile) {
    const auto own = own_executable_path();
    ASSERT_TRUE(own);
    EXPECT_TRUE(is_running_from(*own));
    TempDir temp;
    // The same bytes under another path: the answer depends on which file it is, not on what it
    // holds.
    copy_file(*own, temp / L"D\u00e9sinstaller Vornel.exe");
    EXPECT_FALSE(is_running_from(temp / L"D\u00e9sinstaller Vornel.exe"));
}

// The fixed texts of a refused access and of a file in use, as the user reads them.
std::string access_denied_text(const std::wstring& folder) {
    return "Tu n'as pas le droit d'écrire dans « " + narrow(folder) +
           " ». Choisis un dossier dans ton espace personnel, puis réessaie.";
}
// Longer than the text check_replaceable gives for an application in use, which does not mention
// exported games; the tests must not mix the two up.
const std::string IN_USE_TEXT =
    "Vornel est encore ouvert. Ferme-le (et les jeux exportés lancés depuis ce dossier), puis réessaie.";

TEST(IoMessages, FixedTextsNameTheInstallFolder) {
    const std::wstring folder = L"C:\\Users\\joueur\\Vornel";
    struct {
        DWORD code;
        std::string expected;
    } cases[] = {
        {3, "Le dossier « C:\\Users\\joueur\\Vornel » est introuvable."},
        {5, "Tu n'as pas le droit d'écrire dans « C:\\Users\\joueur\\Vornel ». Choisis un dossier dans ton espace "
            "personnel, puis réessaie."},
        {32, "Vornel est encore ouvert. Ferme-le (et les jeux exportés lancés depuis ce dossier), puis réessaie."},
        {33, "Vornel est encore ouvert. Ferme-le (et les jeux exportés lancés depuis ce dossier), puis réessaie."},
        {39, "Il n'y a plus assez de place sur le disque. Libère un peu d'espace, puis réessaie."},
        {112, "Il n'y a plus assez de place sur le disque. Libère un peu d'espace, puis réessaie."},
        {123, "Impossible de créer le dossier d'installation (" + os_error_text(123) + ")."},
        {2, "Impossible de créer le dossier d'installation (" + os_error_text(2) + ")."},
    };
    for (const auto& c : cases) {
        // Codes 3, 5, 32, 33, 39 and 112 have texts of their own that replace the given context.
        // The other two, 123 and 2, get the context followed by the system's text in parentheses,
        // so 2 does not give the missing-folder text that 3 does.
        EXPECT_EQ(describe_io_error(IoFailure::from_code(c.code), "Impossible de créer le dossier d'installation",
                                    folder)
                      .text,
                  c.expected)
            << c.code;
    }
    // A failure without a system code has no text to look up, so its own description goes in the
    // parentheses.
    EXPECT_EQ(describe_io_error(IoFailure{std::nullopt, "flux coupé"}, "Contexte", folder).text,
              "Contexte (flux coupé).");
    EXPECT_EQ(installer_read_error(folder, IoFailure::from_code(5)).text,
              "Tu n'as pas le droit d'écrire dans « C:\\Users\\joueur\\Vornel ». Choisis un dossier dans ton espace "
              "personnel, puis réessaie.");
    EXPECT_EQ(installer_read_error(folder, IoFailure::from_code(6)).text,
              "Impossible de lire le programme d'installation (" + os_error_text(6) + ").");
    // The path message never takes the fixed texts.
    EXPECT_EQ(installer_path_error(IoFailure::from_code(5)).text,
              "Impossible de trouver le programme d'installation (" + os_error_text(5) + ").");
}

TEST(IoMessages, SystemTextWithoutTrailingWhiteSpaceAndItsFallback) {
    const std::string text = win32_error_text(5);
    EXPECT_EQ(text, os_error_text(5));
    // Windows ends its messages with a line break, which would split the sentence once the text
    // stands in parentheses.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // A code the system has no text for.
    const std::string unknown = win32_error_text(0x2345678);
    // 0x2345678 is 36984440 in decimal. The error number of FormatMessageW itself is not compared;
    // the last 21 characters are, which is the length of the closing text with the code.
    EXPECT_EQ(unknown.rfind("OS Error 36984440 (FormatMessageW() returned error ", 0), 0u) << unknown;
    EXPECT_EQ(unknown.substr(unknown.size() - 21), ") (os error 36984440)") << unknown;
}

TEST(WriteFileAtomically, ReplacesTheTargetWholeAndLeavesNoTemporaryFile) {
    TempDir temp;
    const std::wstring target = temp / L"D\u00e9sinstaller Vornel.exe";
    write_file(target, "ancien");
    const std::string content(300000, 'x');
    ASSERT_TRUE(write_file_atomically(
        target, {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()}, temp.path()));
    EXPECT_EQ(read_file(target), content);
    EXPECT_EQ(list_dir(temp.path()), std::vector<std::wstring>{L"D\u00e9sinstaller Vornel.exe"});
}

bool marked_read_only(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing file would
    // pass for a read-only one.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

TEST(WriteFileAtomically, ATargetInUseKeepsItsContentAndTheTemporaryFileGoes) {
    // A read-only target loses its mark for the replace, and gets it back
    // when the replace fails.
    for (const bool read_only : {false, true}) {
        SCOPED_TRACE(read_only ? "read-only target" : "plain target");
        TempDir temp;
        const std::wstring target = temp / L"Vornel.ico";
        write_file(target, "ancien");
        if (read_only) ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
        // Held open without any sharing, as a running program or a viewer would.
        HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        const std::uint8_t data[] = {1, 2, 3};
        const Status status = write_file_atomically(target, data, temp.path());
        CloseHandle(held);
        ASSERT_FALSE(status);
        // Wine refuses the rename with 5, Windows with 5 or 32: either message names the folder or the program.
        const std::string access = access_denied_text(temp.path());
        const std::string busy = IN_USE_TEXT;
        EXPECT_TRUE(status.error().text == access || status.error().text == busy) << status.error().text;
        EXPECT_EQ(read_file(target), "ancien");
        EXPECT_FALSE(exists(temp / L"Vornel.tmp"));
        EXPECT_EQ(list_dir(temp.path()), std::vector<std::wstring>{L"Vornel.ico"});
        EXPECT_EQ(marked_read_only(target), read_only);
    }
}

TEST(WriteFileAtomically, AMissingFolderNamesTheInstallFolder) {
    TempDir temp;
    const std::uint8_t data[] = {1};
    // The folder that is missing is absent, below the temporary one, yet the message names
    // C:\Dossier: it takes its folder from the third argument, not from the target path.
    const Status status = write_file_atomically(temp / L"absent\\Vornel.ico", data, L"C:\\Dossier");
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().text, "Le dossier « C:\\Dossier » est introuvable.");
}

TEST(WriteFileAtomically, AnyOtherFailureNamesTheFileAndGivesTheSystemText) {
    TempDir temp;
    const std::uint8_t data[] = {1};
    // The character < is not allowed in Windows names. This failure has no fixed text, so the
    // message uses the file name without its folder and adds the system's text.
    const Status status = write_file_atomically(temp / L"a<b.exe", data, temp.path());
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().text, "Impossible d'écrire « a<b.exe » (" + os_error_text(ERROR_INVALID_NAME) + ").");
}

TEST(ReadOnlyMark, ChangedOnTheFileAloneAndTheFormerStateGiven) {
    TempDir temp;
    const std::wstring file = temp / L"Vornel.exe";
    write_file(file, "MZ");
    // A second attribute shows that changing the mark leaves this bit alone; setting
    // FILE_ATTRIBUTE_READONLY on its own would wipe it.
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN));
    FILETIME written_before{};
    {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        ASSERT_TRUE(GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data));
        written_before = data.ftLastWriteTime;
    }
    // Each step starts from what the one before left, so was_marked repeats the previous marked
    // value. The four steps cover clearing and setting, both with and without effect.
    struct {
        bool marked;
        bool was_marked;
    } steps[] = {{false, false}, {true, false}, {true, true}, {false, true}};
    for (const auto& step : steps) {
        EXPECT_EQ(set_read_only_mark(file, step.marked), std::optional<bool>(step.was_marked));
        EXPECT_EQ(GetFileAttributesW(file.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
                  FILE_ATTRIBUTE_HIDDEN | (step.marked ? FILE_ATTRIBUTE_READONLY : 0u));
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &written_before), 0) << "only the mark changes";
    EXPECT_EQ(read_file(file), "MZ");

    DWORD error = 0;
    // nullopt means that the change failed, with the reason in error; false would mean a file that
    // had no mark before.
    EXPECT_EQ(set_read_only_mark(temp / L"absent.exe", false, &error), std::nullopt);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(WriteFileAtomically, ReadOnlyTargetsAndLeftoversAreReplacedWhole) {
    // Windows refuses to write into or rename over a read-only file; Wine
    // running as root does not, so the refusal is asked for where it matters.
    // Wine does keep a leftover's mark through the truncation, and the rename
    // then hands it on to the target.
    struct {
        const char* what;
        bool target_marked;
        bool leftover_marked;
        // The first case runs without refusals: the write through the marked leftover succeeds,
        // and the mark would reach the target by the rename. In the others the marks have to be
        // cleared first, or the write or the rename fails.
        bool windows_refusals;
    } cases[] = {
        {"read-only leftover temporary file, as Wine treats it", false, true, false},
        {"read-only target", true, false, true},
        {"read-only leftover temporary file", false, true, true},
        {"both read-only", true, true, true},
    };
    const std::string content = "nouvelle version";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir temp;
        const std::wstring target = temp / L"D\u00e9sinstaller Vornel.exe";
        const std::wstring leftover = temp / L"D\u00e9sinstaller Vornel.tmp";
        write_file(target, "ancienne version");
        write_file(leftover, "reste");
        if (c.target_marked) ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
        if (c.leftover_marked) ASSERT_TRUE(SetFileAttributesW(leftover.c_str(), FILE_ATTRIBUTE_READONLY));
        // The enforcement covers the write alone and ends before the checks. It sits in an
        // optional because having the object is what switches the refusals on.
        const Status status = [&] {
            std::optional<ScopedReadOnlyEnforcement> refusals;
            if (c.windows_refusals) refusals.emplace();
            return write_file_atomically(
                target, {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()}, temp.path());
        }();
        EXPECT_TRUE(status) << status.error().text;
        EXPECT_EQ(read_file(target), content);
        EXPECT_FALSE(marked_read_only(target)) << "a new file, with a mark of its own";
        EXPECT_EQ(list_dir(temp.path()), std::vector<std::wstring>{L"D\u00e9sinstaller Vornel.exe"});
    }
}

TEST(CheckReplaceable, AReadOnlyApplicationIsTestedWithoutItsMarkWhichComesBack) {
    // With Windows' refusal of any write-open of a read-only file, only the
    // open without the mark tells whether the file is in use.
    const ScopedReadOnlyEnforcement refusals;
    struct {
        const char* what;
        bool held;  // open elsewhere without write sharing, as while it runs
        std::optional<std::string> message;
    } cases[] = {
        {"not in use", false, std::nullopt},
        {"in use", true, "Vornel est encore ouvert. Ferme-le, puis r\u00e9essaie."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir temp;
        const std::wstring exe = temp / L"Vornel.exe";
        write_file(exe, "MZ");
        // The archive bit is there so that the exact comparison below shows the former attributes
        // restored whole, not just the mark.
        ASSERT_TRUE(SetFileAttributesW(exe.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.held) {
            held = CreateFileW(exe.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        const Status status = check_replaceable(exe, temp.path());
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        EXPECT_EQ(status ? std::nullopt : std::optional<std::string>(status.error().text), c.message);
        EXPECT_EQ(GetFileAttributesW(exe.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE))
            << "the mark is back";
        EXPECT_EQ(read_file(exe), "MZ");
    }
}

TEST(CheckReplaceable, MissingFreeRunningAndFolder) {
    TempDir temp;
    const std::wstring exe = temp / L"Vornel.exe";
    EXPECT_TRUE(check_replaceable(exe, temp.path()));  // nothing to replace
    write_file(exe, "MZ");
    EXPECT_TRUE(check_replaceable(exe, temp.path()));
    EXPECT_EQ(read_file(exe), "MZ");  // neither read nor changed

    // Reading is shared, writing is not, so the check has to ask for write access to notice that
    // the file is in use.
    HANDLE held = CreateFileW(exe.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const Status busy = check_replaceable(exe, temp.path());
    CloseHandle(held);
    ASSERT_FALSE(busy);
    EXPECT_EQ(busy.error().text, "Vornel est encore ouvert. Ferme-le, puis réessaie.");

    TempDir other;
    // A folder cannot be opened as a file to write; Windows reports that as a refused access, so
    // the message is the one for missing rights, not the one for a running program.
    make_dirs(other / L"Vornel.exe");  // a folder in its place
    const Status folder = check_replaceable(other / L"Vornel.exe", other.path());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().text, access_denied_text(other.path()));
}

}  // namespace
}  // namespace vornel::test
