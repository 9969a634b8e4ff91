// The registry routines against Wine's real registry, under a key of this
// test program's own.

#include "engine/registry.h"

#include <gtest/gtest.h>

#include "support/registry_support.h"
#include "support/test_support.h"

namespace vornel::test {
namespace {

// Each case works on real keys under one base path that ends in the process id, so two copies of
// the program running at once keep apart. The path is cleared before a case as well as after it,
// because a run cut short leaves its keys behind and a later process can get the same id. A case
// calls one engine routine and uses the support helpers for the other half: they store what the
// engine reads, and look at the raw result of what it writes or deletes.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { delete_tree(base); }
    void TearDown() override { delete_tree(base); }
    const std::wstring base = LR"(Software\Vornel-tests\registry-)" + std::to_wstring(GetCurrentProcessId());
};

TEST_F(RegistryTest, GetStringReadsOnlyTextValues) {
    struct Case {
        const char* what;
        std::optional<RawValue> stored;  // under the name "v"; none: not written
        std::optional<std::wstring> expected;
    };
    // Text ends at its first NUL, or at the end of the data if it has none, and an unpaired
    // surrogate becomes U+FFFD. The embedded NUL row gives its length, 5 + 1 + 5 = 11, because a
    // string built from the bare literal would already stop at the NUL.
    const std::vector<Case> cases = {
        {"missing value", std::nullopt, std::nullopt},
        {"REG_DWORD", dword_value(7), std::nullopt},
        {"empty text with its NUL", sz(L""), L""},
        {"plain text", sz(L"C:\\Jeux\\Vornel"), L"C:\\Jeux\\Vornel"},
        {"embedded NUL", sz(std::wstring(L"avant\0apr\u00e8s", 11)), L"avant"},
        {"unpaired high surrogate", sz(L"a\xD800" L"b"), L"a\uFFFD" L"b"},
        {"unpaired low surrogate at the end", sz(L"fin\xDC00"), L"fin\uFFFD"},
        {"paired surrogates", sz(L"\U0001F600"), L"\U0001F600"},
        {"text stored without its NUL", RawValue{REG_SZ, {'a', 0, 'b', 0}}, L"ab"},
        {"long text", sz(std::wstring(5000, L'x')), std::wstring(5000, L'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the value of the row before would still be there for a row that stores
        // none.
        delete_tree(base);
        // Creates the key, so the first row meets a missing value in an existing key, not a
        // missing key.
        write_sz(base, L"other", L"ignored");
        if (c.stored) write_raw(base, L"v", *c.stored);
        EXPECT_EQ(reg_get_string(base, L"v"), c.expected);
    }
}

TEST_F(RegistryTest, GetStringOfAMissingKeyIsAbsent) {
    EXPECT_EQ(reg_get_string(base + L"\\nowhere", L"v"), std::nullopt);
    EXPECT_EQ(reg_get_string(base + L"\\nowhere", std::nullopt), std::nullopt);
}

TEST_F(RegistryTest, GetStringWithoutANameReadsTheDefaultValue) {
    write_sz(base, L"", L"d\u00e9faut");
    write_sz(base, L"named", L"autre");
    EXPECT_EQ(reg_get_string(base, std::nullopt), L"d\u00e9faut");
    // With only a named value left, the answer must be absent: no other value stands in for the
    // default one.
    delete_tree(base);
    write_sz(base, L"named", L"autre");
    EXPECT_EQ(reg_get_string(base, std::nullopt), std::nullopt);
}

TEST_F(RegistryTest, SetValuesWritesTypesAndByteCounts) {
    const std::wstring key = base + LR"(\a\b\c)";  // none of the parents exists
    ASSERT_TRUE(reg_set_values(key, {
                                        {L"", RegValue::Str{L"x"}},
                                        {L"empty", RegValue::Str{L""}},
                                        {L"accent", RegValue::Str{L"\u00e9t\u00e9"}},
                                        {L"number", RegValue::Dword{0x01020304}},
                                    }));
    // Sizes count the closing NUL, two bytes: "x" takes 4 bytes and the empty text 2. The number
    // is stored low byte first, so 0x01020304 reads back as 4, 3, 2, 1.
    EXPECT_EQ(read_raw(key, L""), (RawValue{REG_SZ, {'x', 0, 0, 0}}));
    EXPECT_EQ(read_raw(key, L"empty"), (RawValue{REG_SZ, {0, 0}}));
    EXPECT_EQ(read_raw(key, L"accent"), (RawValue{REG_SZ, {0xE9, 0, 't', 0, 0xE9, 0, 0, 0}}));
    EXPECT_EQ(read_raw(key, L"number"), (RawValue{REG_DWORD, {4, 3, 2, 1}}));
}

TEST_F(RegistryTest, SetValuesWithAnEmptyListCreatesTheKey) {
    ASSERT_TRUE(reg_set_values(base + L"\\new", {}));
    EXPECT_TRUE(key_exists(base + L"\\new"));
    EXPECT_EQ(value_names(base + L"\\new"), std::vector<std::wstring>{});
}

TEST_F(RegistryTest, SetValuesStopsAtTheFirstRefusedValue) {
    // The registry refuses a value name longer than 16383 characters.
    const std::wstring too_long(16384, L'n');
    // Values are written in list order and nothing is rolled back: "first" stays, the refused name
    // ends the call, and "third" is not tried.
    const Status status = reg_set_values(base, {
                                                   {L"first", RegValue::Str{L"1"}},
                                                   {too_long, RegValue::Dword{2}},
                                                   {L"third", RegValue::Str{L"3"}},
                                               });
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().text, os_error_text(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(value_names(base), std::vector<std::wstring>{L"first"});
}

TEST_F(RegistryTest, SetValuesReportsAKeyThatCannotBeCreated) {
    // A volatile key takes no lasting subkey.
    create_volatile_key(base + L"\\volatile");
    const Status status = reg_set_values(base + LR"(\volatile\child)", {{L"v", RegValue::Str{L"1"}}});
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().text, os_error_text(ERROR_CHILD_MUST_BE_VOLATILE));
    EXPECT_FALSE(key_exists(base + LR"(\volatile\child)"));
}

TEST_F(RegistryTest, DeleteTreeRemovesEverythingBelowAndAcceptsAMissingKey) {
    // The tree has two levels of subkeys, since the plain registry call for deleting a key refuses
    // one that still has any.
    write_sz(base + LR"(\tree\sub\deeper)", L"v", L"1");
    write_sz(base + L"\\tree", L"", L"top");
    write_sz(base + L"\\kept", L"v", L"1");
    ASSERT_TRUE(reg_delete_tree(base + L"\\tree"));
    EXPECT_FALSE(key_exists(base + L"\\tree"));
    EXPECT_TRUE(key_exists(base + L"\\kept"));
    // Deleting again what has just gone succeeds, so a caller need not check first; the next line
    // does the same where the parent is missing too.
    EXPECT_TRUE(reg_delete_tree(base + L"\\tree"));
    EXPECT_TRUE(reg_delete_tree(base + LR"(\never\was)"));
}

TEST_F(RegistryTest, NotifyTellsTheShellOnce) {
    // Must exist before the call below, or the notification would pass unseen.
    AssocChangeWatcher watcher;
    notify_assoc_changed();
    EXPECT_EQ(watcher.count(), 1);
}

}  // namespace
}  // namespace vornel::test
