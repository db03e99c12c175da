// Opening a 32-minute sound file, against `sox` converting the same file to
// 44.1 kHz mono 16-bit raw, measured in the same run (absolute times on shared
// machines drift). Two files: a FLAC at 44.1 kHz stereo, and a WAV at 48 kHz
// stereo, which is also resampled. The open reads into a fresh block of the
// buffer's size, as the application does; x_sox is its time over sox's.
#include "RamSoundBuffer.h"
#include "SoundFileReader.h"
#include "support/PrivateHome.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numbers>
#include <sndfile.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSeconds = 32 * 60;

struct FileCase {
    const char* name;
    int format;
    int rate;
};

const FileCase kFiles[] = {{"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100},
                           {"wav48k", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000}};

QTemporaryDir* gFolder = nullptr;
std::map<int, double> gSoxTime;  // by file, per conversion

QString PathOf(int file) { return gFolder->filePath(QString("take-%1").arg(kFiles[file].name)); }

// Music-like stereo: a slow sweep in each channel under a little noise, so the
// FLAC does not shrink to nothing.
bool WriteFixture(int file) {
    const FileCase& c = kFiles[file];
    SF_INFO info{};
    info.samplerate = c.rate;
    info.channels = 2;
    info.format = c.format;
    SNDFILE* out = sf_open(qPrintable(PathOf(file)), SFM_WRITE, &info);
    if (!out) return false;
    std::vector<int16_t> block(2 * 65536);
    double phase = 0.0;
    uint32_t noise = 1;
    const int64_t frames = int64_t(kSeconds) * c.rate;
    for (int64_t first = 0; first < frames; first += 65536) {
        const int64_t count = std::min<int64_t>(65536, frames - first);
        for (int64_t i = 0; i < count; ++i) {
            const double sweep = double((first + i) % (10 * c.rate)) / (10.0 * c.rate);
            phase += 2.0 * std::numbers::pi * (300.0 + 2000.0 * sweep) / c.rate;
            noise = noise * 1664525u + 1013904223u;
            const double tone = 8000.0 * std::sin(phase);
            block[std::size_t(2 * i)] = int16_t(tone + double(int(noise >> 24) - 128));
            block[std::size_t(2 * i + 1)] = int16_t(0.7 * tone - double(int(noise >> 25) - 64));
        }
        sf_writef_short(out, block.data(), count);
    }
    return sf_close(out) == 0;
}

void SoxConvert(benchmark::State& state) {
    const int file = int(state.range(0));
    const std::string command = "sox '" + PathOf(file).toStdString() +
                                "' -t raw -r 44100 -c 1 -b 16 -e signed-integer '" +
                                gFolder->filePath("sox.raw").toStdString() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("sox failed");
    }
}

void OpenFile(benchmark::State& state) {
    const int file = int(state.range(0));
    SoundFileReader reader;
    for (auto _ : state) {
        char* block = RamSoundBuffer::NewBlock();
        const auto outcome = reader.Read(PathOf(file), reinterpret_cast<int16_t*>(block),
                                         RamSoundBuffer::sBufferNumBytes / 2, [](double) { return true; });
        RamSoundBuffer::FreeBlock(block);
        if (outcome != SoundFileReader::kRead) state.SkipWithError(qPrintable(reader.GetFailure()));
    }
    state.counters["samples"] = double(reader.GetNumSamples());
}

// Reports sox's time per conversion to the open that follows it.
class SoxTimer : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so a saved report stays plain text.
    SoxTimer() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown = runs;
        for (Run& run : shown) {
            const int file = run.run_name.args.back() - '0';
            const double time = run.GetAdjustedRealTime();
            if (run.run_name.function_name == "SoxConvert") gSoxTime[file] = time;
            if (run.run_name.function_name == "OpenFile" && gSoxTime[file] > 0) {
                run.counters["x_sox"] = time / gSoxTime[file];
            }
        }
        ConsoleReporter::ReportRuns(shown);
    }
};

}  // namespace

BENCHMARK(SoxConvert)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(OpenFile)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(SoxConvert)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(OpenFile)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) {
    const PrivateHome home;
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder(QDir::tempPath() + "/tarvolin-open-bench-XXXXXX");
    gFolder = &folder;
    for (int file = 0; file < 2; ++file) {
        if (!WriteFixture(file)) {
            std::fprintf(stderr, "OpenBench: cannot write %s\n", qPrintable(PathOf(file)));
            return 1;
        }
    }
    SoxTimer reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
