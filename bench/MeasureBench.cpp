// Cost of measuring a section the length of a whole 32-minute take (the
// spectrum at the analysis transform, the fundamental, the band envelope on
// the spectrogram's default columns, the pulses and the selection table row),
// against a floor measured in the same run: the bare transforms of the same
// frames and columns (Hann window, FFTW, power; nothing measured). Both are the
// CPU time of this thread, so other jobs on the shared cores do not count.
//
// The command line's measurement of the same take as a 32-minute WAV file
// (TarvolinLive --measure 0 1920 FILE, run as a user runs it, at its default
// settings) against the plain decode of that file by libsndfile, in the same
// run: x_decode is the command's CPU time over the decode's, and
// analysis_x_decode the analysis alone (the measurement of the decoded
// samples, as the command makes it) over the decode.
#include "FFTRoutines.h"
#include "SectionBatchMeasurer.h"
#include "SectionMeasurement.h"
#include "SelectionTable.h"
#include "support/ChildProcess.h"
#include "support/PrivateHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <numbers>
#include <random>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int64_t kTakeSamples = int64_t(32) * 60 * SoundSection::sSampleRate;
constexpr const char* kTakeEnd = "1920";  // seconds: the whole take

QTemporaryDir* gFolder = nullptr;

// The take as a file of the format, named take.<extension>.
struct TakeFile {
    int format;  // major format | subtype, as libsndfile codes them
    const char* extension;
    QString Path() const { return gFolder->filePath(QString("take.") + extension); }
};

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Calls of a 2.5 kHz tone with harmonics, 50 ms long every 200 ms, over noise:
// every analysis finds something to measure.
const std::vector<int16_t>& Take() {
    static const std::vector<int16_t> take = [] {
        std::vector<int16_t> samples(static_cast<std::size_t>(kTakeSamples));
        std::minstd_rand random(1);
        std::normal_distribution<double> noise(0.0, 200.0);
        const double step = 2.0 * std::numbers::pi * 2500.0 / SoundSection::sSampleRate;
        for (int64_t i = 0; i < kTakeSamples; ++i) {
            const bool on = i % 8820 < 2205;
            const double phase = step * double(i % 44100);
            const double call = on ? 8000.0 * (std::sin(phase) + 0.5 * std::sin(2 * phase)) : 0.0;
            samples[std::size_t(i)] = int16_t(std::lround(call + noise(random)));
        }
        return samples;
    }();
    return take;
}

// The CPU time of the children waited for so far, user and system.
double ChildrenSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool WriteTakeFile(const TakeFile& file) {
    SF_INFO info{};
    info.samplerate = SoundSection::sSampleRate;
    info.channels = 1;
    info.format = file.format;
    SNDFILE* out = sf_open(qPrintable(file.Path()), SFM_WRITE, &info);
    if (!out) return false;
    const bool whole = sf_writef_short(out, Take().data(), kTakeSamples) == kTakeSamples;
    return sf_close(out) == 0 && whole;
}

// The plain decode: libsndfile reads the whole file into 16-bit samples.
std::vector<int16_t> DecodeTakeFile(const TakeFile& file) {
    SF_INFO info{};
    SNDFILE* in = sf_open(qPrintable(file.Path()), SFM_READ, &info);
    std::vector<int16_t> samples(in ? std::size_t(info.frames) : 0);
    if (in) samples.resize(std::size_t(sf_readf_short(in, samples.data(), info.frames)));
    if (in) sf_close(in);
    return samples;
}

// The command's own measurement, of samples already decoded.
std::string AnalyseAsTheCommandDoes(const std::vector<int16_t>& samples) {
    SectionBatchMeasurer::Request request;
    request.end = double(kTakeSamples) / SoundSection::sSampleRate;
    const Refusable<SectionMeasurement> m = MeasureSection(
        SectionBatchMeasurer::SectionFor(request, samples.data(), int64_t(samples.size())),
        SectionBatchMeasurer::SettingsFor(request));
    return m.IsRefused() ? std::string() : SectionBatchMeasurer::OutputText(request, m.Get());
}

// The program as a user runs it, with no display; its exit status.
int RunCommand(const TakeFile& file) {
    const pid_t pid =
        Spawn({TARVOLIN_BINARY_DIR "/TarvolinLive", "--measure", "0", kTakeEnd, file.Path().toStdString()}, {});
    int status = -1;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Windowed transforms and powers of n points every stride-th sample, hop apart.
double BareTransforms(const std::vector<int16_t>& take, int n, int stride, int64_t hop) {
    const long log2Size = std::countr_zero(unsigned(n));
    fftInit(log2Size);
    float* row = newRowBuffer(log2Size);
    std::vector<double> window(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) window[std::size_t(i)] = (1.0 - std::cos(2.0 * std::numbers::pi * i / n)) / 2.0;
    std::vector<double> power(static_cast<std::size_t>(n / 2 + 1));
    double sum = 0.0;
    const int64_t span = int64_t(n) * stride;
    for (int64_t start = 0; start + span <= int64_t(take.size()); start += hop) {
        for (int i = 0; i < n; ++i) row[i] = float(window[std::size_t(i)] * take[std::size_t(start + int64_t(i) * stride)]);
        rfftRow(row, log2Size);
        for (int k = 0; k <= n / 2; ++k)
            power[std::size_t(k)] = double(row[2 * k]) * row[2 * k] + double(row[2 * k + 1]) * row[2 * k + 1];
        sum += power[1];
    }
    deleteRowBuffer(row);
    return sum;
}

void MeasureWholeTake(benchmark::State& state) {
    const std::vector<int16_t>& take = Take();
    SoundSection section;
    section.samples = take.data();
    section.numRecorded = kTakeSamples;
    section.time = {0, kTakeSamples};
    section.band = {1000.0, 10000.0};
    const AnalysisSettings settings;
    double floorSeconds = 0.0, measureSeconds = 0.0;
    for (auto _ : state) {
        double start = ThreadSeconds();
        benchmark::DoNotOptimize(BareTransforms(take, settings.frequency.transformSize, 1, settings.frequency.Hop()));
        benchmark::DoNotOptimize(BareTransforms(take, settings.columns.transformSize, settings.columns.stride,
                                                settings.columns.hop));
        floorSeconds += ThreadSeconds() - start;
        start = ThreadSeconds();
        const Refusable<SectionMeasurement> m = MeasureSection(section, settings);
        benchmark::DoNotOptimize(SelectionTableText(m.Get()));
        measureSeconds += ThreadSeconds() - start;
    }
    state.counters["measure_s"] = measureSeconds / double(state.iterations());
    state.counters["floor_s"] = floorSeconds / double(state.iterations());
    state.counters["x_floor"] = measureSeconds / floorSeconds;
}

void MeasureCommandAgainstDecode(benchmark::State& state, TakeFile file) {
    if (!QFile::exists(file.Path()) && !WriteTakeFile(file)) state.SkipWithError("cannot write the take file");
    double decodeSeconds = 0.0, analysisSeconds = 0.0, commandSeconds = 0.0;
    for (auto _ : state) {
        double start = ThreadSeconds();
        const std::vector<int16_t> samples = DecodeTakeFile(file);
        decodeSeconds += ThreadSeconds() - start;
        if (int64_t(samples.size()) != kTakeSamples) state.SkipWithError("the take file did not decode whole");
        start = ThreadSeconds();
        if (AnalyseAsTheCommandDoes(samples).empty()) state.SkipWithError("the take was not measured");
        analysisSeconds += ThreadSeconds() - start;
        start = ChildrenSeconds();
        if (RunCommand(file) != 0) state.SkipWithError("the command failed");
        commandSeconds += ChildrenSeconds() - start;
    }
    const double n = double(state.iterations());
    state.counters["decode_s"] = decodeSeconds / n;
    state.counters["analysis_s"] = analysisSeconds / n;
    state.counters["command_s"] = commandSeconds / n;
    state.counters["x_decode"] = commandSeconds / decodeSeconds;
    state.counters["analysis_x_decode"] = analysisSeconds / decodeSeconds;
}

}  // namespace

BENCHMARK(MeasureWholeTake)->Unit(benchmark::kSecond)->Iterations(1);
// The program's own save format, and a compressed one that costs more to decode.
BENCHMARK_CAPTURE(MeasureCommandAgainstDecode, Wav16, TakeFile{SF_FORMAT_WAV | SF_FORMAT_PCM_16, "wav"})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(MeasureCommandAgainstDecode, Flac16, TakeFile{SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "flac"})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

int main(int argc, char** argv) {
    const PrivateHome home;
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder(QDir::tempPath() + "/tarvolin-measure-bench-XXXXXX");
    gFolder = &folder;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
