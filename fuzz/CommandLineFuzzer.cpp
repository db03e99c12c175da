// Reads the input as a command line, one argument a line after the program's
// name, as the program does: a batch export or a measurement is parsed into
// its request, whose every setting then lies within its limits, or refused
// with one line; a measurement's request is then measured on a take of two
// seconds, as the command measures the file it reads. Any other command line
// is the window's: an option of the batch commands alone is refused with one
// line naming the commands that take it.
#include "BatchCommand.h"
#include "Require.h"
#include "PageBatchExporter.h"
#include "SectionBatchMeasurer.h"
#include "SectionMeasurement.h"

#include <QCommandLineParser>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace {

using fuzzing::Require;

// A tone, its harmonics and a little noise: something each analysis finds.
const std::vector<int16_t>& TwoSecondTake() {
    static const std::vector<int16_t> take = [] {
        std::vector<int16_t> samples(2 * 44100);
        uint32_t noise = 1;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            noise = noise * 1664525u + 1013904223u;
            const double t = double(i) / 44100.0;
            const double tone =
                0.3 * std::sin(2 * std::numbers::pi * 440 * t) + 0.1 * std::sin(2 * std::numbers::pi * 880 * t);
            const double pulse = (i / 4410) % 2 == 0 ? 1.0 : 0.2;
            samples[i] = int16_t(32767 * (pulse * tone + 0.01 * (double(noise >> 16) / 65536.0 - 0.5)));
        }
        return samples;
    }();
    return take;
}

bool OneLine(const QString& failure) { return !failure.isEmpty() && !failure.contains('\n'); }

bool PowerOfTwoWithin(int value, int low, int high) {
    return value >= low && value <= high && std::has_single_bit(unsigned(value));
}

void CheckExport(const QStringList& arguments) {
    QString failure;
    const auto request = PageBatchExporter::ParseRequest(arguments, &failure);
    if (!request) {
        Require(OneLine(failure), "a refused export gets one line");
        return;
    }
    // An empty file name ("$FILE" unset) is refused when the file is read.
    Require(!request->folder.isEmpty(), "an export names its folder");
    Require(request->width >= 1 && request->height >= request->panelSize, "the page holds a panel");
    Require(PowerOfTwoWithin(request->transformSize, 16, 16384), "the transform size within its limits");
    Require(PowerOfTwoWithin(request->overlap, 2, 16), "the overlap within its limits");
    Require(PowerOfTwoWithin(request->bandwidth, 1, 4), "the bandwidth within its limits");
    Require(PowerOfTwoWithin(request->panelSize, 32, 512), "the panel size within its limits");
    const ViewSettings& view = request->view;
    Require(view.bandLow.has_value() == view.bandHigh.has_value(), "a band has both ends");
    if (view.bandLow) {
        Require(*view.bandLow < *view.bandHigh && *view.bandHigh <= 22050.0 / request->bandwidth,
                "the band runs upwards within the bandwidth's top");
    }
}

void CheckMeasurement(const QStringList& arguments) {
    QString failure;
    const auto request = SectionBatchMeasurer::ParseRequest(arguments, &failure);
    if (!request) {
        Require(OneLine(failure), "a refused measurement gets one line");
        return;
    }
    Require(request->begin >= 0.0 && request->end > request->begin, "the section runs forwards");
    if (request->band) Require(request->band->low < request->band->high, "the band runs upwards");
    const std::vector<int16_t>& take = TwoSecondTake();
    const Refusable<SectionMeasurement> measurement =
        MeasureSection(SectionBatchMeasurer::SectionFor(*request, take.data(), int64_t(take.size())),
                       SectionBatchMeasurer::SettingsFor(*request));
    if (!measurement.IsRefused()) {
        Require(!SectionBatchMeasurer::OutputText(*request, measurement.Get()).empty(), "a measurement is printed");
    }
}

// The window's command line, with the options main gives it.
void CheckWindowCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({"reset-settings", "Start with the default settings."});
    parser.addPositionalArgument("file", "A sound file to open as the take.", "[file]");
    PageBatchExporter::AddOptions(parser);
    SectionBatchMeasurer::AddOptions(parser);
    if (!parser.parse(arguments)) return;
    const QString stray = StrayOptionFailure(parser, {PageBatchExporter::Command(), SectionBatchMeasurer::Command()});
    if (!stray.isEmpty()) Require(OneLine(stray), "a stray option gets one line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The arguments as the system hands them over: bytes, each ended by a zero.
    std::vector<std::string> texts{"TarvolinLive"};
    if (size > 0) texts.emplace_back();
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            texts.emplace_back();
        } else {
            texts.back() += char(data[i] == 0 ? ' ' : data[i]);
        }
    }
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    const int argc = int(texts.size());
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[std::size_t(i)]);
    if (PageBatchExporter::IsCall(argc, argv.data())) {
        CheckExport(arguments);
    } else if (SectionBatchMeasurer::IsCall(argc, argv.data())) {
        CheckMeasurement(arguments);
    } else {
        CheckWindowCommandLine(arguments);
    }
    return 0;
}
