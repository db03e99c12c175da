// Cost of measuring a section the length of a whole 32-minute take (the
// spectrum at the analysis transform, the fundamental, the band envelope on
// the spectrogram's default columns, the pulses and the selection table row),
// against a floor measured in the same run: the bare transforms of the same
// frames and columns (Hann window, FFTW, power; nothing measured). Both are the
// CPU time of this thread, so other jobs on the shared cores do not count.
// A decode floor joins this when the command line reads files.
#include "FFTRoutines.h"
#include "SectionMeasurement.h"
#include "SelectionTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr int64_t kTakeSamples = int64_t(32) * 60 * SoundSection::sSampleRate;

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

}  // namespace

BENCHMARK(MeasureWholeTake)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
    // Nothing here reads settings or takes, but no benchmark may reach the user's.
    QTemporaryDir home(QDir::tempPath() + "/tarvolin-measure-bench-XXXXXX");
    for (const char* name : {"HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) qputenv(name, home.path().toUtf8());
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
