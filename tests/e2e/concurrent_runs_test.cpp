// Two runs of the built installer started together on one folder, as a
// double-click made twice or a deployment script run twice starts them:
// both end well, one after the other, and the folder holds a whole
// installation (or, beside an uninstall, none at all), never a mix.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "support/window_support.h"

namespace vornel::test {
namespace {

// Pairs per case: the runs of a pair without a lock between them broke each
// other about one time in three here.
constexpr int PAIRS = 12;

struct Case {
    const char* what;
    bool installed_before;
    bool second_uninstalls;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class RunsTogether : public ::testing::TestWithParam<Case> {};

TEST_P(RunsTogether, BothEndWellAndTheFolderIsWhole) {
    const Case& c = GetParam();
    for (int pair = 0; pair < PAIRS; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair + 1));
        TempDir temp;
        const std::wstring dir = temp / L"Vornel";
        const std::wstring install = FILES_ONLY_SILENT + quote_arg(dir);
        if (c.installed_before) ASSERT_EQ(run_process(installer_exe(), install).exit_code, 0u);

        // Each started from a thread of its own: a process start returns
        // only once the new process is up, which would give the first run
        // a head start that two clicks in a row do not always give it.
        std::unique_ptr<ChildProcess> first, second;
        std::thread starting_second(
            [&] { second = std::make_unique<ChildProcess>(installer_exe(), c.second_uninstalls ? install + L" --uninstall" : install); });
        first = std::make_unique<ChildProcess>(installer_exe(), install);
        starting_second.join();
        const ProcessResult a = first->wait();
        const ProcessResult b = second->wait();
        EXPECT_EQ(a.exit_code, 0u) << a.err;
        EXPECT_EQ(b.exit_code, 0u) << b.err;
        EXPECT_EQ(a.err + b.err, "");
        EXPECT_EQ(a.out, FILES_ONLY_INSTALL_LINES + "Vornel 0.1.0 est installé dans " + narrow(dir) + "\n");
        if (!c.second_uninstalls) {
            // The second install is an update of the first.
            EXPECT_EQ(b.out, a.out);
            EXPECT_TRUE(whole_installation(dir));
        } else if (exists(dir + L"\\Vornel.exe")) {
            EXPECT_TRUE(whole_installation(dir)) << "the uninstall went first";
        } else {
            EXPECT_FALSE(exists(dir)) << "the install went first; the uninstall leaves nothing";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OnOneFolder, RunsTogether,
                         ::testing::Values(Case{"IntoANewFolder", false, false},
                                           Case{"OverAnInstallation", true, false},
                                           Case{"InstallBesideUninstall", true, true}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace vornel::test
