// The commands that run with no display: which command lines call them, and
// the one line the program gives when an option of theirs comes without any.
#include "BatchCommand.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <QByteArrayList>

namespace {

struct CallCase {
    const char* name;
    QByteArrayList arguments;  // after the program's name
    bool calls;                // whether they call --measure
};

class BatchCall : public ::testing::TestWithParam<CallCase> {};

TEST_P(BatchCall, IsTheCommandBeforeAnyDoubleDash) {
    QByteArrayList arguments = QByteArrayList{"TarvolinLive"} + GetParam().arguments;
    std::vector<char*> argv;
    for (QByteArray& argument : arguments) argv.push_back(argument.data());
    EXPECT_EQ(IsBatchCall(int(argv.size()), argv.data(), "measure"), GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    BatchCommand, BatchCall,
    ::testing::Values(CallCase{"ValueApart", {"--measure", "0", "1", "take.wav"}, true},
                      CallCase{"ValueJoined", {"--measure=0", "take.wav"}, true},
                      CallCase{"AfterOtherOptions", {"--transform", "64", "--measure", "0", "1"}, true},
                      CallCase{"NoCommand", {"take.wav"}, false},
                      CallCase{"LongerName", {"--measurement", "take.wav"}, false},
                      CallCase{"FileNamedAsTheCommand", {"--", "--measure"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// An option of the batch commands given to the windowed program: status 2 and
// one line naming every command that takes it. The platform with no screen
// lets the program reach its own options without a display.
struct StrayCase {
    const char* name;
    QStringList arguments;
    const char* says;
};

class StrayOption : public ::testing::TestWithParam<StrayCase> {};

TEST_P(StrayOption, NamesEveryCommandThatTakesIt) {
    QProcessEnvironment environment = WithoutDisplay();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    const ProgramRun run = RunProgram(TARVOLIN_BINARY_DIR "/TarvolinLive", GetParam().arguments, environment);
    EXPECT_EQ(run.status, BatchCommand::sUsageStatus) << run.err.toStdString();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, QString("TarvolinLive: %1.\n").arg(GetParam().says));
}

INSTANTIATE_TEST_SUITE_P(
    BatchCommand, StrayOption,
    ::testing::Values(
        StrayCase{"Transform", {"--transform", "64"}, "--transform is used only with --export-pages, --measure or --detect"},
        StrayCase{"Bandwidth", {"--bandwidth", "4"}, "--bandwidth is used only with --export-pages, --measure or --detect"},
        StrayCase{"Overlap", {"--overlap", "4"}, "--overlap is used only with --export-pages, --measure or --detect"},
        StrayCase{"Panel", {"--panel", "64"}, "--panel is used only with --export-pages"},
        StrayCase{"Band", {"--band", "100"}, "--band is used only with --export-pages, --measure or --detect"},
        StrayCase{"Spectrum", {"--spectrum"}, "--spectrum is used only with --measure"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
