// An install with every option on, as the README and the window run it, and
// the warnings of its secondary steps. Touches the product's registry keys.

#include <gtest/gtest.h>

#include "engine/install.h"
#include "engine/registry.h"
#include "engine/test_seams.h"
#include "support/registry_support.h"
#include "support/test_support.h"

namespace vornel::test {
namespace {

TEST(FullInstall, SevenProgressLinesThenTheResultLine) {
    ProductKeysCleared cleared;
    TempDir temp;
    const std::wstring dir = temp / L"Vornel";
    const ProcessResult run = run_process(
        installer_exe(), L"--silent --dir " + quote_arg(dir) + L" --shortcut-dir " + quote_arg(temp / L"raccourcis"));
    EXPECT_EQ(run.exit_code, 0u) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "[  4 %] Préparation du dossier…\n"
              "[ 12 %] Décompression de Vornel…\n"
              "[ 35 %] Copie de Vornel…\n"
              "[ 60 %] Création du programme de désinstallation…\n"
              "[ 72 %] Création des raccourcis…\n"
              "[ 88 %] Enregistrement dans Windows…\n"
              "[100 %] Terminé\n"
              "Vornel 0.1.0 est installé dans " +
                  narrow(dir) + "\n");
}

TEST(FullInstall, AFailedAssociationRemovalIsAWarning) {
    ProductKeysCleared cleared;
    TempDir temp;
    InstallOptions options;
    options.dir = temp / L"Vornel";
    options.shortcuts = false;
    ASSERT_TRUE(run_install(options, [](float, std::string_view) {}));  // associates this folder

    options.associate = false;  // now the install takes it away again, and is refused
    const auto refusal = ScopedRegistryRefusal::of_tree_deletion(CLASSES_TYPE_KEY, ERROR_ACCESS_DENIED);
    auto result = run_install(options, [](float, std::string_view) {});
    ASSERT_TRUE(result) << result.error().text;
    EXPECT_EQ(result.value().warnings,
              std::vector<std::string>{"Les fichiers .vornel n'ont pas pu être associés à Vornel : " +
                                       os_error_text(ERROR_ACCESS_DENIED)});
    EXPECT_TRUE(key_exists(CLASSES_TYPE_KEY));
}

}  // namespace
}  // namespace vornel::test
