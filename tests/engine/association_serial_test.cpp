// The .vornel association written and removed in this process, against
// Wine's real registry; the shell's notices are counted for real.

#include "engine/association.h"

#include <gtest/gtest.h>

#include "engine/registry.h"
#include "engine/test_seams.h"
#include "support/registry_support.h"
#include "support/test_support.h"

namespace vornel::test {
namespace {

const std::wstring F = LR"(C:\Users\joueur\AppData\Local\Programs\Vornel)";
const std::wstring OTHER = LR"(D:\Autres\Vornel)";

// The form an open command takes in these tests: the quoted program, then the quoted %1 that the
// shell replaces with the opened file. Unquoted, a path with a space would split into several
// arguments.
std::wstring command_for(const std::wstring& dir) { return L"\"" + dir + L"\\Vornel.exe\" \"%1\""; }

// Googletest builds a new fixture for each test, so a test may expect an exact notice count.
// Members are built in declaration order and destroyed in reverse: the keys object is there before
// the watcher and goes after it.
class AssociationTest : public ::testing::Test {
protected:
    ProductKeysCleared keys;
    AssocChangeWatcher watcher;
};

TEST_F(AssociationTest, RegisterWritesTheFiveKeysAndTellsTheShell) {
    ASSERT_TRUE(register_file_association(F));
    EXPECT_EQ(read_raw(CLASSES_EXTENSION_KEY, L""), sz(L"Vornel.Projet"));
    // The value is named after the type and carries no data of its own: the two zero bytes are
    // just the UTF-16 terminator of an empty string.
    EXPECT_EQ(read_raw(CLASSES_OPEN_WITH_KEY, L"Vornel.Projet"), (RawValue{REG_SZ, {0, 0}}));
    EXPECT_EQ(read_raw(CLASSES_TYPE_KEY, L""), sz(L"Projet Vornel"));
    EXPECT_EQ(read_raw(CLASSES_ICON_KEY, L""), sz(F + L"\\Vornel.ico"));
    EXPECT_EQ(read_raw(CLASSES_COMMAND_KEY, L""), sz(L"\"" + F + L"\\Vornel.exe\" \"%1\""));
    EXPECT_EQ(watcher.count(), 1);
}

// Shows the order of the writes: extension, open-with, type, then the keys below the type. A key
// made volatile beforehand accepts its own value but refuses the next subkey, and what was written
// up to there stays, with no rollback.
TEST_F(AssociationTest, RegisterStopsAtTheFirstKeyThatCannotBeCreated) {
    // A volatile key takes no lasting subkey: the next key below it fails.
    struct Case {
        const std::wstring& volatile_key;
        std::vector<std::wstring> written;
        std::vector<std::wstring> missing;
    };
    const Case cases[] = {
        {CLASSES_EXTENSION_KEY,
         {CLASSES_EXTENSION_KEY},
         {CLASSES_OPEN_WITH_KEY, CLASSES_TYPE_KEY, CLASSES_ICON_KEY, CLASSES_COMMAND_KEY}},
        {CLASSES_TYPE_KEY,
         {CLASSES_EXTENSION_KEY, CLASSES_OPEN_WITH_KEY, CLASSES_TYPE_KEY},
         {CLASSES_ICON_KEY, CLASSES_COMMAND_KEY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.volatile_key));
        // The case before leaves keys behind, and asking for a volatile key that already exists
        // merely opens the old one with its old kind, so both trees have to go first.
        delete_tree(CLASSES_EXTENSION_KEY);
        delete_tree(CLASSES_TYPE_KEY);
        create_volatile_key(c.volatile_key);
        const int before = watcher.count();
        const Status status = register_file_association(F);
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().text, os_error_text(ERROR_CHILD_MUST_BE_VOLATILE));
        // The volatile key exists from the set-up, so its existence would prove nothing; holding a
        // value shows that the registration reached it.
        for (const auto& key : c.written) EXPECT_FALSE(value_names(key).empty()) << narrow(key);
        for (const auto& key : c.missing) EXPECT_FALSE(key_exists(key)) << narrow(key);
        EXPECT_EQ(watcher.count(), before);
    }
}

TEST_F(AssociationTest, RemoveAfterRegisterRemovesBothKeys) {
    ASSERT_TRUE(register_file_association(F));
    ASSERT_TRUE(remove_association_if_ours(F));
    EXPECT_FALSE(key_exists(CLASSES_TYPE_KEY));
    EXPECT_FALSE(key_exists(CLASSES_EXTENSION_KEY));
    EXPECT_EQ(watcher.count(), 2);
}

TEST_F(AssociationTest, RemoveTouchesOnlyWhatNamesThisFolder) {
    // What the extension key's default value holds before the removal. It has to match
    // Vornel.Projet exactly: the lower-case spelling counts as another type, unlike the command,
    // whose letter case does not matter.
    enum Extension { Ours, TypeInLowerCase, AnotherType, NoDefault };
    // Two decisions in turn: the command decides whether the type key goes, and only then does the
    // extension's default value decide whether the extension key goes too. A foreign command
    // therefore leaves both, and no notice is sent.
    struct Case {
        const char* what;
        std::optional<std::wstring> command;  // none: no type key at all
        Extension extension;
        bool type_removed;
        bool extension_removed;
        bool notified;
    };
    std::wstring upper = command_for(F);
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    const Case cases[] = {
        {"our command", command_for(F), Ours, true, true, true},
        {"our command in upper case", upper, Ours, true, true, true},
        // The program started is another one: whatever its arguments name, not ours.
        {"our executable as another program's argument", L"cmd /c \"" + F + L"\\Vornel.exe\" \"%1\"", Ours, false,
         false, false},
        {"our executable unquoted", F + L"\\Vornel.exe %1", Ours, false, false, false},
        {"another folder's command", command_for(OTHER), Ours, false, false, false},
        {"a command naming the folder but not Vornel.exe", L"\"" + F + L"\\Autre.exe\" \"%1\"", Ours, false, false,
         false},
        {"no command", std::nullopt, Ours, false, false, false},
        {"extension naming the type in lower case", command_for(F), TypeInLowerCase, true, false, true},
        {"extension naming another type", command_for(F), AnotherType, true, false, true},
        {"extension without a default value", command_for(F), NoDefault, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete_tree(CLASSES_EXTENSION_KEY);
        delete_tree(CLASSES_TYPE_KEY);
        if (c.extension == Ours) write_sz(CLASSES_EXTENSION_KEY, L"", L"Vornel.Projet");
        if (c.extension == TypeInLowerCase) write_sz(CLASSES_EXTENSION_KEY, L"", L"vornel.projet");
        if (c.extension == AnotherType) write_sz(CLASSES_EXTENSION_KEY, L"", L"Autre.Fichier");
        // This key lies below the extension key, so writing it creates the extension key even for
        // NoDefault, which has no write of its own above.
        write_sz(CLASSES_OPEN_WITH_KEY, L"Vornel.Projet", L"");
        if (c.command) {
            write_sz(CLASSES_TYPE_KEY, L"", L"Projet Vornel");
            write_sz(CLASSES_ICON_KEY, L"", F + L"\\Vornel.ico");
            write_sz(CLASSES_COMMAND_KEY, L"", *c.command);
        }
        const int before = watcher.count();
        ASSERT_TRUE(remove_association_if_ours(F));
        // Without a command the type key was not made in the set-up, so it must be absent although
        // type_removed is false.
        EXPECT_EQ(key_exists(CLASSES_TYPE_KEY), c.command && !c.type_removed);
        EXPECT_EQ(key_exists(CLASSES_EXTENSION_KEY), !c.extension_removed);
        if (!c.extension_removed) {
            EXPECT_EQ(read_raw(CLASSES_OPEN_WITH_KEY, L"Vornel.Projet"), (RawValue{REG_SZ, {0, 0}}));
        }
        EXPECT_EQ(watcher.count(), before + (c.notified ? 1 : 0));
    }
}

// Ours means the command starts the very file of this folder, however either
// side spells it; real folders, so that spellings of one file can be told.
TEST_F(AssociationTest, RemoveComparesTheFileTheCommandStarts) {
    TempDir temp;
    // Both paths end in u\real\Vornel, so the same relative folder names one or the other
    // depending on the current folder.
    const std::wstring real = temp / L"A\\u\\real\\Vornel";
    const std::wstring other = temp / L"B\\u\\real\\Vornel";
    for (const auto& dir : {real, other}) {
        make_dirs(dir);
        write_file(dir + L"\\Vornel.exe", "MZ");
    }
    std::wstring upper = real;
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    struct Case {
        const char* what;
        std::wstring stored;  // the folder whose Vornel.exe the registered command starts
        std::wstring dir;     // the folder given to the removal
        std::wstring cwd;     // the current folder meanwhile
        bool removed;
    };
    const Case cases[] = {
        {"this folder", real, real, temp.path(), true},
        {"this folder in other letter case", real, upper, temp.path(), true},
        {"this folder in its \\\\?\\ form", real, L"\\\\?\\" + real, temp.path(), true},
        {"registered in its \\\\?\\ form", L"\\\\?\\" + real, real, temp.path(), true},
        {"this folder with a trailing backslash", real, real + L"\\", temp.path(), true},
        {"this folder, relative to the current folder", real, L"real\\Vornel", temp / L"A\\u", true},
        {"a relative folder that names another one from the current folder", real, L"u\\real\\Vornel",
         temp / L"B", false},
        {"a relative folder that the registered path ends with, naming nothing here", real, L"real\\Vornel",
         temp.path(), false},
        {"another folder's association", other, real, temp.path(), false},
    };
    wchar_t saved[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, saved), 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete_tree(CLASSES_EXTENSION_KEY);
        delete_tree(CLASSES_TYPE_KEY);
        write_sz(CLASSES_EXTENSION_KEY, L"", L"Vornel.Projet");
        write_sz(CLASSES_TYPE_KEY, L"", L"Projet Vornel");
        write_sz(CLASSES_COMMAND_KEY, L"", command_for(c.stored));
        const int before = watcher.count();
        ASSERT_TRUE(SetCurrentDirectoryW(c.cwd.c_str()));
        const Status status = remove_association_if_ours(c.dir);
        // The current folder belongs to the whole process. It is put back before the assertions,
        // since a failing ASSERT leaves the test at once and Windows does not delete a folder that
        // is still current.
        SetCurrentDirectoryW(saved);
        ASSERT_TRUE(status);
        EXPECT_EQ(key_exists(CLASSES_TYPE_KEY), !c.removed);
        EXPECT_EQ(key_exists(CLASSES_EXTENSION_KEY), !c.removed);
        if (!c.removed) {
            EXPECT_EQ(read_raw(CLASSES_COMMAND_KEY, L""), sz(command_for(c.stored))) << "left as it was";
        }
        EXPECT_EQ(watcher.count(), before + (c.removed ? 1 : 0));
    }
    EXPECT_EQ(read_file(real + L"\\Vornel.exe"), "MZ");
    EXPECT_EQ(read_file(other + L"\\Vornel.exe"), "MZ");
}

TEST_F(AssociationTest, AFolderWithAnUnpairedSurrogateIsWrittenAndRecognised) {
    // U+DC00 is a low surrogate with no high one before it, so this is not valid UTF-16. It needs
    // a literal of its own because a raw one would not interpret the escape.
    const std::wstring f = LR"(C:\Jeux\Vo)" L"\xDC00" L"rnel";
    const std::wstring shown = LR"(C:\Jeux\Vo)" L"\uFFFD" L"rnel";
    ASSERT_TRUE(register_file_association(f));
    EXPECT_EQ(read_raw(CLASSES_ICON_KEY, L""), sz(shown + L"\\Vornel.ico"));
    EXPECT_EQ(read_raw(CLASSES_COMMAND_KEY, L""), sz(command_for(shown)));
    // The registry now holds U+FFFD in place of the lone surrogate, while the removal is given the
    // original folder. It has to bring both to the same form, or the association just written
    // would not be recognised as ours.
    ASSERT_TRUE(remove_association_if_ours(f));
    EXPECT_FALSE(key_exists(CLASSES_TYPE_KEY));
    EXPECT_FALSE(key_exists(CLASSES_EXTENSION_KEY));
}

TEST_F(AssociationTest, ARefusedDeletionStopsTheRemovalWithoutNotice) {
    // Wine's registry deletes every tree it is asked to: the refusals are
    // made here.
    struct Case {
        const std::wstring& refused;
        bool type_left;
    };
    // The type tree is deleted first. Refusing it leaves both trees; refusing the extension's
    // leaves the type already gone and the extension whole.
    const Case cases[] = {{CLASSES_TYPE_KEY, true}, {CLASSES_EXTENSION_KEY, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.refused));
        ASSERT_TRUE(register_file_association(F));
        const int before = watcher.count();
        // The refusal lives inside the lambda, so it covers the removal and nothing after it.
        const Status status = [&] {
            const auto refusal = ScopedRegistryRefusal::of_tree_deletion(c.refused, ERROR_ACCESS_DENIED);
            return remove_association_if_ours(F);
        }();
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().text, os_error_text(ERROR_ACCESS_DENIED));
        EXPECT_EQ(key_exists(CLASSES_TYPE_KEY), c.type_left);
        EXPECT_EQ(read_raw(CLASSES_EXTENSION_KEY, L""), sz(L"Vornel.Projet"));
        EXPECT_TRUE(key_exists(CLASSES_OPEN_WITH_KEY));
        // In the second case the type tree has really been deleted, yet an unfinished removal
        // still sends no notice.
        EXPECT_EQ(watcher.count(), before);
    }
}

}  // namespace
}  // namespace vornel::test
