// The batch export of two hundred 900x512 pages, run as a user runs it (the
// program with --export-pages, no display), against the spectrogram drawing of
// the same pages alone, measured in the same run (absolute times on shared
// machines drift). At bandwidth 1 a page holds 3600 transforms of 128 samples,
// 64 apart, so the file is 200 × 230400 samples (17.4 minutes). x_draw is the
// export's time over the drawing's: what reading the file, framing the pages
// and writing the PNG files add.
#include "GWorldWrapper.h"
#include "PageBatchExporter.h"
#include "support/PrivateHome.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <sndfile.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPages = 200;
constexpr int64_t kSamplesPerPage = 900 * (512 / 128) * 64;

QTemporaryDir* gFolder = nullptr;
double gDrawTime = 0.0;

QString TakePath() { return gFolder->filePath("take.wav"); }

// A sweep under a little noise, so every page has something to draw.
bool WriteFixture() {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(qPrintable(TakePath()), SFM_WRITE, &info);
    if (!out) return false;
    std::vector<int16_t> block(65536);
    double phase = 0.0;
    uint32_t noise = 1;
    const int64_t frames = kPages * kSamplesPerPage;
    for (int64_t first = 0; first < frames; first += 65536) {
        const int64_t count = std::min<int64_t>(65536, frames - first);
        for (int64_t i = 0; i < count; ++i) {
            const double sweep = double((first + i) % 441000) / 441000.0;
            phase += 2.0 * std::numbers::pi * (300.0 + 8000.0 * sweep) / 44100.0;
            noise = noise * 1664525u + 1013904223u;
            block[std::size_t(i)] = int16_t(8000.0 * std::sin(phase) + double(int(noise >> 24) - 128));
        }
        sf_writef_short(out, block.data(), count);
    }
    return sf_close(out) == 0;
}

PageBatchExporter::Request Request() {
    PageBatchExporter::Request request;
    request.bandwidth = 1;
    request.file = TakePath();
    request.folder = gFolder->filePath("pages");
    return request;
}

void DrawPages(benchmark::State& state) {
    PageBatchExporter exporter(Request());
    QString failure;
    if (!exporter.ReadFile(&failure)) state.SkipWithError(qPrintable(failure));
    if (exporter.GetPageCount() != kPages) state.SkipWithError("the fixture does not make 200 pages");
    for (auto _ : state) {
        for (int page = 0; page < kPages; ++page) benchmark::DoNotOptimize(exporter.DrawPage(page).GetDim());
    }
}

void ExportPages(benchmark::State& state) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" TARVOLIN_BINARY_DIR
                                "/TarvolinLive' --export-pages '" +
                                Request().folder.toStdString() + "' --bandwidth 1 '" + TakePath().toStdString() +
                                "' > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("the export failed");
    }
    const int written = int(QDir(Request().folder).entryList({"page-*.png"}, QDir::Files).size());
    if (written != kPages) state.SkipWithError("the export did not write 200 pages");
    state.counters["pages"] = written;
}

// Reports the drawing's time to the export that follows it.
class DrawTimer : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so a saved report stays plain text.
    DrawTimer() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown = runs;
        for (Run& run : shown) {
            const double time = run.GetAdjustedRealTime();
            if (run.run_name.function_name == "DrawPages") gDrawTime = time;
            if (run.run_name.function_name == "ExportPages" && gDrawTime > 0) run.counters["x_draw"] = time / gDrawTime;
        }
        ConsoleReporter::ReportRuns(shown);
    }
};

}  // namespace

BENCHMARK(DrawPages)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);
BENCHMARK(ExportPages)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

int main(int argc, char** argv) {
    const PrivateHome home;
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder(QDir::tempPath() + "/tarvolin-export-bench-XXXXXX");
    gFolder = &folder;
    if (!WriteFixture()) {
        std::fprintf(stderr, "ExportBench: cannot write %s\n", qPrintable(TakePath()));
        return 1;
    }
    DrawTimer reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
