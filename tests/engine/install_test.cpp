// The install sequence run in this process, against real folders.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "common/system.h"
#include "common/winpath.h"
#include "engine/install.h"
#include "engine/paths.h"
#include "engine/payload.h"
#include "engine/test_seams.h"
#include "support/test_support.h"

namespace vornel::test {
namespace {

struct Report {
    float fraction;
    std::string step;
    // The defaulted comparison is exact on the float too, so the fractions reported have to be the
    // very float values written in the tests, such as 0.04f.
    bool operator==(const Report&) const = default;
};

struct Recorder {
    std::vector<Report> reports;
    // The callback keeps a pointer to this recorder, which must therefore outlive the run and not
    // be moved. The step is copied into a string because the view may end with the call.
    ProgressFn fn() {
        return [this](float f, std::string_view s) { reports.push_back({f, std::string(s)}); };
    }
};

// With these three switches off a run keeps its file steps, which give the five reports expected
// below; the tests can then work inside a temporary folder.
InstallOptions files_only(const std::wstring& dir) {
    InstallOptions o;
    o.dir = dir;
    o.shortcuts = false;
    o.register_ = false;
    o.associate = false;
    return o;
}

TEST(InstallSequence, FilesOnlyReportsFiveStepsAndWritesThreeFiles) {
    TempDir temp;
    const std::wstring dir = temp / L"a\\b\\Vornel";  // parents created too
    Recorder rec;
    auto result = run_install(files_only(dir), rec.fn());
    ASSERT_TRUE(result) << result.error().text;
    EXPECT_TRUE(result.value().warnings.empty());
    EXPECT_FALSE(result.value().self_delete);
    const std::vector<Report> expected = {{0.04f, "Préparation du dossier…"},
                                          {0.12f, "Décompression de Vornel…"},
                                          {0.35f, "Copie de Vornel…"},
                                          {0.60f, "Création du programme de désinstallation…"},
                                          {1.0f, "Terminé"}};
    EXPECT_EQ(rec.reports, expected);
    EXPECT_EQ(list_dir(dir), (std::vector<std::wstring>{L"D\u00e9sinstaller Vornel.exe", L"Vornel.exe", L"Vornel.ico"}));
    EXPECT_TRUE(same_content(dir + L"\\Vornel.exe", standin_exe()));
    // The uninstaller is a copy of the running program, which here is the test executable.
    EXPECT_TRUE(same_content(dir + L"\\D\u00e9sinstaller Vornel.exe", *own_executable_path()));
    EXPECT_TRUE(same_content(dir + L"\\Vornel.ico", source_path(L"assets\\Vornel.ico")));
}

TEST(InstallSequence, AnUpdateReplacesEveryFileAndKeepsTheUsersOwn) {
    TempDir temp;
    write_file(temp / L"Vornel.exe", "ancienne version");
    write_file(temp / L"Vornel.ico", "ancienne icône");
    write_file(temp / L"mon-jeu.vornel", "projet");
    Recorder rec;
    auto result = run_install(files_only(temp.path()), rec.fn());
    ASSERT_TRUE(result) << result.error().text;
    EXPECT_TRUE(same_content(temp / L"Vornel.exe", standin_exe()));
    EXPECT_EQ(read_file(temp / L"mon-jeu.vornel"), "projet");
    EXPECT_FALSE(exists(temp / L"Vornel.tmp"));
}

TEST(InstallSequence, AnUpdateReplacesReadOnlyFilesAndLeftovers) {
    // Windows refuses to write into or rename over a read-only file (asked
    // for here: Wine as root does not refuse). Wine alone shows a leftover's
    // mark passed on to the file written through it.
    for (const bool windows_refusals : {false, true}) {
        SCOPED_TRACE(windows_refusals ? "with Windows' refusals" : "as Wine treats them");
        TempDir temp;
        // Includes the names the temporary files take: the extension is swapped for .tmp, so
        // Vornel.exe and Vornel.ico share Vornel.tmp. Leftovers under those names must not block
        // the run.
        const std::vector<std::wstring> names = {L"D\u00e9sinstaller Vornel.exe", L"D\u00e9sinstaller Vornel.tmp",
                                                 L"Vornel.exe", L"Vornel.ico", L"Vornel.tmp"};
        for (const auto& name : names) {
            write_file(temp / name, "ancien");
            ASSERT_TRUE(SetFileAttributesW((temp / name).c_str(), FILE_ATTRIBUTE_READONLY));
        }
        write_file(temp / L"mon-jeu.vornel", "projet");
        ASSERT_TRUE(SetFileAttributesW((temp / L"mon-jeu.vornel").c_str(), FILE_ATTRIBUTE_READONLY));
        Recorder rec;
        // The refusals last just as long as the install. They end when the lambda returns, before
        // the checks and the clean-up of the folder.
        auto result = [&] {
            std::optional<ScopedReadOnlyEnforcement> refusals;
            if (windows_refusals) refusals.emplace();
            return run_install(files_only(temp.path()), rec.fn());
        }();
        ASSERT_TRUE(result) << result.error().text;
        EXPECT_TRUE(same_content(temp / L"Vornel.exe", standin_exe()));
        EXPECT_TRUE(same_content(temp / L"D\u00e9sinstaller Vornel.exe", *own_executable_path()));
        EXPECT_TRUE(same_content(temp / L"Vornel.ico", source_path(L"assets\\Vornel.ico")));
        EXPECT_EQ(list_dir(temp.path()), (std::vector<std::wstring>{L"D\u00e9sinstaller Vornel.exe", L"Vornel.exe",
                                                                     L"Vornel.ico", L"mon-jeu.vornel"}));
        for (const wchar_t* name : {L"D\u00e9sinstaller Vornel.exe", L"Vornel.exe", L"Vornel.ico"})
            EXPECT_FALSE(GetFileAttributesW((temp / name).c_str()) & FILE_ATTRIBUTE_READONLY) << narrow(name);
        EXPECT_EQ(read_file(temp / L"mon-jeu.vornel"), "projet");
        EXPECT_TRUE(GetFileAttributesW((temp / L"mon-jeu.vornel").c_str()) & FILE_ATTRIBUTE_READONLY)
            << "the user's file keeps its mark";
    }
}

TEST(InstallSequence, RejectedFoldersStopAfterTheFirstReport) {
    // None of these names a folder below a root. The first report goes out before the folder is
    // refused, so one report is expected even here.
    for (const wchar_t* dir : {L"", L"C:", L"\\", L"C:\\"}) {
        Recorder rec;
        auto result = run_install(files_only(dir), rec.fn());
        ASSERT_FALSE(result) << narrow(dir);
        EXPECT_EQ(result.error().text, "Choisis un dossier d'installation valide.");
        EXPECT_EQ(rec.reports, (std::vector<Report>{{0.04f, "Préparation du dossier…"}}));
    }
}

TEST(InstallSequence, AFolderThatCannotBeCreated) {
    TempDir temp;
    write_file(temp / L"fichier", "à moi");
    // In the second case the path runs through a file, so creating the missing parents stops at
    // that file; the third holds characters Windows forbids in names.
    struct {
        std::wstring dir;
        DWORD code;
    } cases[] = {
        {temp / L"fichier", ERROR_ALREADY_EXISTS},          // a file in the way
        {temp / L"fichier\\Vornel", ERROR_ALREADY_EXISTS},  // a file where a parent should be
        {temp / L"a<b>\\Vornel", ERROR_INVALID_NAME},
    };
    for (const auto& c : cases) {
        Recorder rec;
        auto result = run_install(files_only(c.dir), rec.fn());
        ASSERT_FALSE(result) << narrow(c.dir);
        EXPECT_EQ(result.error().text,
                  "Impossible de créer le dossier d'installation (" + os_error_text(c.code) + ").");
        EXPECT_EQ(rec.reports.size(), 1u);
    }
    EXPECT_EQ(read_file(temp / L"fichier"), "à moi");
}

TEST(InstallSequence, TheApplicationRunningFromTheFolderStopsItBeforeAnyChange) {
    TempDir temp;
    write_file(temp / L"Vornel.exe", "en cours");
    write_file(temp / L"Vornel.ico", "icône");
    // Sharing for reading alone makes a later open for writing fail, as it does for a program that
    // is running.
    HANDLE running = CreateFileW((temp / L"Vornel.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(running, INVALID_HANDLE_VALUE);
    Recorder rec;
    auto result = run_install(files_only(temp.path()), rec.fn());
    // Closed before the assertions: a failing ASSERT leaves the test at once, and the open handle
    // would then keep the temporary folder from being deleted.
    CloseHandle(running);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, "Vornel est encore ouvert. Ferme-le, puis réessaie.");
    EXPECT_EQ(rec.reports.size(), 1u);
    // The check comes before the first write: no uninstaller and no temporary file has appeared,
    // and the icon, which was free, is unchanged.
    EXPECT_EQ(list_dir(temp.path()), (std::vector<std::wstring>{L"Vornel.exe", L"Vornel.ico"}));
    EXPECT_EQ(read_file(temp / L"Vornel.exe"), "en cours");
    EXPECT_EQ(read_file(temp / L"Vornel.ico"), "icône");
}

TEST(InstallSequence, AFileThatCannotBeWrittenEndsTheRunAndKeepsWhatWasDone) {
    // A folder in the way of the icon: the application is new, the icon step fails.
    TempDir temp;
    make_dirs(temp / L"Vornel.ico");
    Recorder rec;
    auto result = run_install(files_only(temp.path()), rec.fn());
    ASSERT_FALSE(result);
    // The icon is written under the same reported step as the application, after it, so this is
    // the last step seen although Vornel.exe is already new.
    EXPECT_EQ(rec.reports.back().step, "Copie de Vornel…");
    EXPECT_EQ(result.error().text, "Tu n'as pas le droit d'écrire dans « " + narrow(temp.path()) +
                                       " ». Choisis un dossier dans ton espace personnel, puis réessaie.");
    EXPECT_TRUE(same_content(temp / L"Vornel.exe", standin_exe()));
    EXPECT_FALSE(exists(temp / L"Vornel.tmp"));

    // The same for the uninstaller copy: application and icon are in place.
    TempDir second;
    make_dirs(second / L"D\u00e9sinstaller Vornel.exe");
    Recorder rec2;
    auto result2 = run_install(files_only(second.path()), rec2.fn());
    ASSERT_FALSE(result2);
    EXPECT_EQ(rec2.reports.back().step, "Création du programme de désinstallation…");
    // Steps already done are not undone: the icon, written before the uninstaller, stays, and the
    // temporary file of the failed step goes.
    EXPECT_TRUE(exists(second / L"Vornel.ico"));
    EXPECT_FALSE(exists(second / L"D\u00e9sinstaller Vornel.tmp"));
}

TEST(DamageCheck, EveryDamagedStreamGivesTheSameMessage) {
    struct {
        const char* name;
        std::span<const std::uint8_t> stream;
        std::uint64_t size;
        std::string digest;
    } embedded[] = {
        {"image", app_payload(), payload_size(), std::string(app_payload_digest())},
        {"icon", app_icon_stream(), icon_size(), std::string(icon_digest())},
    };
    for (const auto& e : embedded) {
        SCOPED_TRACE(e.name);
        ASSERT_GT(e.stream.size(), 100u);
        // A zlib stream begins with 0x78 for deflate with a 32 KiB window. The bad header below,
        // 0x79, changes the method in the low four bits from 8, deflate, to 9.
        ASSERT_EQ(e.stream[0], 0x78);
        const std::vector<std::uint8_t> good(e.stream.begin(), e.stream.end());
        std::vector<std::uint8_t> flipped = good;
        flipped[flipped.size() / 2] ^= 0x01;
        std::vector<std::uint8_t> bad_check = good;
        bad_check.back() ^= 0xFF;  // the Adler-32 value
        std::vector<std::uint8_t> bad_header = good;
        bad_header[0] = 0x79;
        // Takes off the four bytes of the Adler-32 value and the last six of the compressed data.
        const std::vector<std::uint8_t> truncated(good.begin(), good.end() - 10);
        const std::vector<std::uint8_t> nothing;
        std::string other_digest = e.digest;
        // Changes the last digit to one that surely differs: 0 becomes 1, and anything else
        // becomes 0. The result is still sixteen hexadecimal digits.
        other_digest[15] = other_digest[15] == '0' ? '1' : '0';
        std::string upper_digest = e.digest;
        for (auto& ch : upper_digest) ch = static_cast<char>(toupper(ch));
        // The digest is compared with its letter case. One made of decimal digits alone would not
        // change in upper case, so a letter is added to keep this case different.
        if (upper_digest == e.digest) upper_digest += "x";

        struct {
            const char* what;
            const std::vector<std::uint8_t>* bytes;
            std::uint64_t size;
            std::string digest;
        } cases[] = {
            {"one byte changed", &flipped, e.size, e.digest},
            {"check value changed", &bad_check, e.size, e.digest},
            {"bad header", &bad_header, e.size, e.digest},
            {"truncated", &truncated, e.size, e.digest},
            {"no stream at all", &nothing, e.size, e.digest},
            {"longer than expected", &good, e.size - 1, e.digest},
            {"shorter than expected", &good, e.size + 1, e.digest},
            {"other digest", &good, e.size, other_digest},
            {"upper-case digest", &good, e.size, upper_digest},
        };
        for (const auto& c : cases) {
            const auto result = inflate_checked(*c.bytes, c.size, c.digest);
            ASSERT_FALSE(result) << c.what;
            EXPECT_EQ(result.error().text, "Ce programme d'installation est abîmé. Télécharge-le à nouveau.") << c.what;
        }
        // The untouched stream passes with the same size and digest, so the failures above come
        // from the change made in each case.
        EXPECT_TRUE(inflate_checked(good, e.size, e.digest));
    }
}

TEST(EmbeddedIcon, InflatesToTheIconFileByteForByte) {
    const auto icon = inflate_checked(app_icon_stream(), icon_size(), icon_digest());
    ASSERT_TRUE(icon);
    // The size and the comparison below follow the asset: a new icon file needs a new number here
    // and a new embedded stream.
    EXPECT_EQ(icon.value().size(), 381038u);
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(icon.value().data()), icon.value().size()) ==
                read_file(source_path(L"assets\\Vornel.ico")));
    // Stored compressed: the file is mostly flat colour.
    EXPECT_LT(app_icon_stream().size(), 20000u);
}

TEST(Digest, FnvOneAOver64BitsAsSixteenHexDigits) {
    // Without input the result is the FNV offset basis itself. For the others, each byte is XORed
    // in before the multiplication by the prime; multiplying first is plain FNV-1 and would give
    // "a" another value.
    struct {
        std::string bytes;
        const char* hex;
    } cases[] = {
        {"", "cbf29ce484222325"},
        {"a", "af63dc4c8601ec8c"},
        {"foobar", "85944171f73967e8"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fnv1a64_hex({reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()}), c.hex);
    }
}

// This program, started with this one argument, installs into its own folder
// instead of running the tests: the test below runs it from a copy named like
// the uninstaller.
constexpr const wchar_t* INSTALL_FROM_OWN_COPY = L"--install-from-own-copy";

// Exit codes tell the outcomes apart: 2 when the program's own path cannot be found, 1 when the
// install fails, 0 on success. The parent test reads the reports from the output.
int install_from_own_copy() {
    const auto own = own_executable_path();
    if (!own) return 2;
    Recorder rec;
    auto result = run_install(files_only(*parent_path(*own)), rec.fn());
    // %g drops trailing zeros: 0.60 prints as 0.6 and 1.0 as 1, the forms the test below looks
    // for.
    for (const auto& r : rec.reports) printf("%g %s\n", r.fraction, r.step.c_str());
    if (!result) {
        fprintf(stderr, "%s\n", result.error().text.c_str());
        return 1;
    }
    return 0;
}

TEST(InstallSequence, SkipsTheUninstallerCopyWhenRunningFromIt) {
    TempDir temp;
    // The copy takes the very name the install gives the uninstaller, in the folder it installs
    // to. Source and target are then one running file, which Windows would not let it overwrite,
    // so the step must be skipped.
    const std::wstring copy = temp / L"D\u00e9sinstaller Vornel.exe";
    copy_file(*own_executable_path(), copy);
    const ProcessResult run = run_process(copy, INSTALL_FROM_OWN_COPY);
    EXPECT_EQ(run.exit_code, 0u) << run.out << run.err;
    // The step is still reported when the copy is skipped, so the progress shown has no gap.
    EXPECT_NE(run.out.find("0.6 Création du programme de désinstallation…"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("1 Terminé"), std::string::npos) << run.out;
    EXPECT_TRUE(same_content(copy, *own_executable_path()));
    EXPECT_TRUE(exists(temp / L"Vornel.exe"));
}

}  // namespace
}  // namespace vornel::test

int main(int argc, char** argv) {
    // Looked at before googletest starts, so the child process installs and leaves without running
    // tests; otherwise it would reach the test that starts it.
    if (argc == 2 && vornel::test::narrow(vornel::test::INSTALL_FROM_OWN_COPY) == argv[1])
        return vornel::test::install_from_own_copy();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
