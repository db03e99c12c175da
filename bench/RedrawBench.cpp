// Cost of the spectrogram drawing, against the bare cost of its transforms
// measured in the same run (absolute times on shared machines drift):
// - the whole-window redraw of a 1920 x 1080 main image from a recorded buffer,
//   against Hann window + FFTW + power of the same transforms, no pixels, in
//   the classic view and in decibels with magma on a log scale;
// - the live cost of one 882-sample chunk: storing it, and placing its
//   transforms as columns in the main image and the window, at the defaults,
//   at the longest transforms with the most overlap (a column every 1024
//   samples, 16384 points each) and at the shortest hop (a column every
//   sample);
// - the share of the toolbox layer's copies in a redraw: the columns into the
//   main image and the main image onto the window;
// - the low-pass filter before the bandwidth's stride, alone.
#include "AntiAliasFilter.h"
#include "Application.h"
#include "GWorldWrapper.h"
#include "MainObject.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "SoundAnalyzer.h"
#include "SoundSourceInterface.h"
#include "SpectrumPlotter.h"
#include "Toolbox.h"
#include "WindowBufferPosition.h"
#include "support/PrivateHome.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <numbers>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kChunkSamples = 882;

// An input that never delivers: the benchmark stores the sound itself.
class SilentInput : public SoundInputDevice {
public:
    OSStatus Open(int, int, int) override { return noErr; }
    OSStatus Start() override { return noErr; }
    OSStatus Stop() override { return noErr; }
    void Pause() override {}
    void Resume() override {}
    bool NextChunk(int, const char**, int*, short*) override { return false; }
    double SecondsUntilChunk(int) const override { return 0.0; }
    bool HasFailed() const override { return false; }
    QString LastError() const override { return {}; }
    qint64 LostBytes() const override { return 0; }
    const std::vector<SoundInputDropout>& Dropouts() const override { return none; }
    void SelectInput(const QByteArray&) override {}
    QByteArray SelectedInput() const override { return {}; }
    void SetInputLevel(double) override {}
    double InputLevel() const override { return 1.0; }

private:
    std::vector<SoundInputDropout> none;
};

MainObject* gApp = nullptr;

// CPU time of this thread: the other engineers' jobs on the same cores do not count.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Setting {
    const char* name;
    int transformSize, bandwidth, panelSize, overlap;
    bool decibelsMagmaLog;  // the view: levels in dB, magma, a log scale from 20 Hz
    int Hop() const { return transformSize * bandwidth / overlap; }
};
const Setting kSettings[] = {
    {"Transform128Bandwidth2Panel128", 128, 2, 128, 2, false},
    {"Transform1024Bandwidth4Panel32", 1024, 4, 32, 2, false},
    {"Transform16384Overlap16Bandwidth1Panel128", 16384, 1, 128, 16, false},
    {"Transform16Overlap16Bandwidth1Panel128", 16, 1, 128, 16, false},
    {"Transform128Bandwidth2Panel128/DecibelsMagmaLog", 128, 2, 128, 2, true},
    {"Transform4096Overlap8Bandwidth2Panel128/DecibelsMagmaLog", 4096, 2, 128, 8, true},
};
constexpr int kSettingCount = int(std::size(kSettings));

ViewSettings ViewOf(const Setting& s) {
    ViewSettings view;
    if (s.decibelsMagmaLog) {
        view.levels = LevelMapping::Decibels;
        view.map = ColourMap::kMagma;
        view.scale = FrequencyScale::Log;
    }
    return view;
}

void Use(const Setting& s) {
    SoundAnalyzer& analyzer = *gApp->GetSoundAnalyzer();
    analyzer.RestoreDefaultSettings();
    analyzer.SetView(ViewOf(s));
    while (analyzer.GetTransformSize() < s.transformSize) analyzer.IncreaseTransformSize();
    while (analyzer.GetTransformSize() > s.transformSize) analyzer.DecreaseTransformSize();
    while (analyzer.GetBandwidth() < s.bandwidth) analyzer.DecreaseBandwidth();
    while (analyzer.GetBandwidth() > s.bandwidth) analyzer.IncreaseBandwidth();
    while (analyzer.GetPanelSize() > s.panelSize) analyzer.DecreasePanelSize();
    analyzer.SetOverlap(s.overlap);
}

// Noise, so that no transform is cheaper than another.
void FillBuffer(int samples) {
    RamSoundBuffer& buffer = *gApp->GetRamSoundBuffer();
    buffer.ResetToBeginning();
    std::vector<int16_t> block(1 << 20);
    uint32_t state = 1;
    for (int stored = 0; stored < samples; stored += int(block.size())) {
        for (int16_t& s : block) {
            state = state * 1664525u + 1013904223u;
            s = int16_t(state >> 16);
        }
        const int count = std::min<int>(int(block.size()), samples - stored);
        buffer.StoreBytes(reinterpret_cast<const char*>(block.data()), count * 2);
    }
    buffer.SetNewDataFalse();
}

// The whole buffer, once: every place of the defaults' window, and as much of
// the 1024 x 4 window as 32 minutes hold. The redraws start at sample 0.
void EnsureRecorded() {
    static bool recorded = false;
    if (!recorded) FillBuffer(gApp->GetRamSoundBuffer()->GetBufferSizeShorts());
    recorded = true;
    gApp->GetWindowBufferPosition()->ResetToBeginning();
}

// The places of a whole-window redraw from position 0 that get a transform.
int PlacesFilled(const Setting& s) {
    const int places = kWidth * (kHeight / s.panelSize);
    const int reach = s.transformSize * s.bandwidth + AntiAliasReach(s.bandwidth);
    const int recorded = gApp->GetRamSoundBuffer()->GetBufferNumRecordedShorts();
    return recorded < reach ? 0 : std::min(places, (recorded - reach) / s.Hop() + 1);
}

double gBareSecondsPerRedraw[kSettingCount] = {};
double gBareSecondsPerTransform[kSettingCount] = {};

// Ratio to the bare transforms of the defaults, when they ran in this run.
void SetRatioToBare(benchmark::State& state, double seconds, double bareSeconds) {
    if (bareSeconds > 0) state.counters["x_bare"] = seconds / bareSeconds;
}

void SetTransformCounters(benchmark::State& state, int transforms, double seconds) {
    state.counters["transforms"] = transforms;
    state.counters["us_per_transform"] = seconds * 1e6 / transforms;
}

// Hann window (precomputed), FFTW real transform and power spectrum of every
// transform a whole-window redraw computes, without any pixel, on one thread.
class BareTransforms {
public:
    explicit BareTransforms(int setting)
        : s(kSettings[setting]), transforms(PlacesFilled(s)), window(std::size_t(s.transformSize)),
          power(std::size_t(s.transformSize / 2)) {
        const int n = s.transformSize;
        for (int i = 0; i < n; ++i) window[std::size_t(i)] = (1.0 - std::cos(2.0 * std::numbers::pi * i / n)) / 2.0;
        in = fftwf_alloc_real(std::size_t(n));
        out = fftwf_alloc_complex(std::size_t(n / 2 + 1));
        plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    }
    ~BareTransforms() {
        fftwf_destroy_plan(plan);
        fftwf_free(out);
        fftwf_free(in);
    }
    BareTransforms(const BareTransforms&) = delete;
    BareTransforms& operator=(const BareTransforms&) = delete;

    int Transforms() const { return transforms; }

    // This thread's CPU seconds for one whole window of transforms.
    double Run() {
        const int n = s.transformSize, hop = s.Hop();
        const int16_t* samples = gApp->GetRamSoundBuffer()->GetStart();
        const double start = ThreadSeconds();
        for (int t = 0; t < transforms; ++t) {
            const int16_t* first = samples + std::size_t(t) * std::size_t(hop);
            for (int i = 0; i < n; ++i) in[i] = float(window[std::size_t(i)] * first[i * s.bandwidth]);
            fftwf_execute(plan);
            power[0] = double(out[0][0]) * out[0][0] + double(out[n / 2][0]) * out[n / 2][0];
            for (int k = 1; k < n / 2; ++k) {
                power[std::size_t(k)] = double(out[k][0]) * out[k][0] + double(out[k][1]) * out[k][1];
            }
            benchmark::DoNotOptimize(power.data());
        }
        return ThreadSeconds() - start;
    }

private:
    const Setting& s;
    int transforms;
    std::vector<double> window;
    std::vector<double> power;
    float* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan plan = nullptr;
};

void BM_BareTransforms(benchmark::State& state, int setting) {
    EnsureRecorded();
    BareTransforms bare(setting);
    double seconds = 0.0;
    for (auto _ : state) seconds += bare.Run();
    gBareSecondsPerRedraw[setting] = seconds / double(state.iterations());
    gBareSecondsPerTransform[setting] = gBareSecondsPerRedraw[setting] / bare.Transforms();
    SetTransformCounters(state, bare.Transforms(), seconds / double(state.iterations()));
}

// The low-pass filter before the stride alone, for every transform of a
// whole window, on one thread, keeping each run for the next transform as a
// redraw does: x_bare is its cost against the bare transforms of the same
// columns.
void BM_AntiAliasFilter(benchmark::State& state, int setting) {
    EnsureRecorded();
    const Setting& s = kSettings[setting];
    const int transforms = PlacesFilled(s), hop = s.Hop();
    const int16_t* samples = gApp->GetRamSoundBuffer()->GetStart();
    FilteredRun run;
    double seconds = 0.0;
    for (auto _ : state) {
        run.Forget();
        const double start = ThreadSeconds();
        for (int t = 0; t < transforms; ++t) {
            benchmark::DoNotOptimize(
                run.Take(s.bandwidth, samples + std::size_t(t) * std::size_t(hop), samples, nullptr, s.transformSize));
        }
        seconds += ThreadSeconds() - start;
    }
    SetTransformCounters(state, transforms, seconds / double(state.iterations()));
    SetRatioToBare(state, seconds / double(state.iterations()), gBareSecondsPerRedraw[setting]);
}

double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Each iteration runs the bare transforms and then the redraw, so every ratio
// compares two costs measured side by side. On one thread the redraw's cost
// is this thread's CPU time. On every core it is the time until the redraw
// returns, against the bare cost on one thread; cpu_x_bare gives the CPU time
// of all its threads, which shows what the other jobs on the machine took
// from the elapsed time.
void BM_RedrawWholeWindow(benchmark::State& state, int setting, int threads) {
    EnsureRecorded();
    const Setting& s = kSettings[setting];
    Use(s);
    MainWindow& main = *gApp->GetMainWindow();
    main.GetSpectrumPlotter()->SetDrawingThreads(threads);
    BareTransforms bare(setting);
    double bareSeconds = 0.0, seconds = 0.0, cpuSeconds = 0.0;
    for (auto _ : state) {
        bareSeconds += bare.Run();
        const double wallStart = WallSeconds(), threadStart = ThreadSeconds(), processStart = ProcessSeconds();
        main.RedrawWholeWindow();
        seconds += threads == 1 ? ThreadSeconds() - threadStart : WallSeconds() - wallStart;
        cpuSeconds += ProcessSeconds() - processStart;
    }
    const double perRedraw = seconds / double(state.iterations());
    SetTransformCounters(state, bare.Transforms(), perRedraw);
    state.counters["x_bare"] = seconds / bareSeconds;
    state.counters["cpu_x_bare"] = cpuSeconds / bareSeconds;
    state.counters["threads"] = threads ? threads : int(std::thread::hardware_concurrency());
    main.GetSpectrumPlotter()->SetDrawingThreads(0);
    Use(kSettings[0]);
}

// The two copies a redraw makes through the toolbox layer, at the defaults:
// every column from the column image into the main image, and the main image
// onto the window.
void BM_ColumnCopies(benchmark::State& state) {
    EnsureRecorded();
    const Setting& s = kSettings[0];
    GWorldWrapper column(32, MakeRect(0, 0, s.panelSize, 1), -1);
    GWorldWrapper& image = *gApp->GetMainWindow()->GetGWorld();
    const int places = PlacesFilled(s);
    double seconds = 0.0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        image.StartUsingGWorld();
        for (int i = 0; i < places; ++i) {
            Rect dst = column.GetDim();
            OffsetRect(&dst, SInt16(i % kWidth), SInt16(s.panelSize * (i / kWidth)));
            column.CopyWorldBits(dst);
        }
        image.FinishUsingGWorld();
        seconds += ThreadSeconds() - start;
    }
    SetRatioToBare(state, seconds / double(state.iterations()), gBareSecondsPerRedraw[0]);
}

void BM_WindowCopy(benchmark::State& state) {
    MainWindow& main = *gApp->GetMainWindow();
    GWorldWrapper& image = *main.GetGWorld();
    double seconds = 0.0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        image.CopyWorldBits(image.GetDim(), GetWindowPort(main.GetMainWindow()));
        seconds += ThreadSeconds() - start;
    }
    SetRatioToBare(state, seconds / double(state.iterations()), gBareSecondsPerRedraw[0]);
}

// One chunk while recording: stored, then its transforms placed, each column
// copied to the window; pages turn as the window fills. With repaint, the
// window also presents what changed, as the event loop does after each idle
// pass. Starting to record empties the buffer. Drawing keeps up with the
// sound while a chunk costs less than its 20 ms: x_bare compares it with the
// bare transforms it places, measured earlier in the run.
void BM_LiveChunk(benchmark::State& state, int setting, bool repaint) {
    const Setting& s = kSettings[setting];
    Use(s);
    RamSoundBuffer& buffer = *gApp->GetRamSoundBuffer();
    SoundSourceInterface& input = *gApp->GetSoundSourceInterface();
    SoundAnalyzer& analyzer = *gApp->GetSoundAnalyzer();
    std::vector<int16_t> sound(std::size_t(kChunkSamples) * 1000);
    uint32_t noise = 7;
    for (int16_t& s : sound) {
        noise = noise * 1664525u + 1013904223u;
        s = int16_t(noise >> 16);
    }
    input.StartRecording();
    std::size_t next = 0;
    long long transforms = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        const int before = analyzer.GetNextTransformIndex();
        buffer.StoreBytes(reinterpret_cast<const char*>(sound.data() + next), kChunkSamples * 2);
        analyzer.ProcessNewData();
        if (repaint) QCoreApplication::processEvents();
        transforms += (analyzer.GetNextTransformIndex() - before) / s.Hop();
        seconds += ThreadSeconds() - start;
        next = (next + kChunkSamples) % sound.size();
        if (buffer.GetBufferNumRecordedShorts() + kChunkSamples > buffer.GetBufferSizeShorts()) {
            state.PauseTiming();
            input.StopRecording();
            input.StartRecording();
            state.ResumeTiming();
        }
    }
    input.StopRecording();
    const double perChunk = seconds / double(state.iterations());
    const double perTransform = double(transforms) / double(state.iterations());
    state.counters["us_per_chunk"] = perChunk * 1e6;
    state.counters["transforms_per_chunk"] = perTransform;
    SetRatioToBare(state, perChunk, gBareSecondsPerTransform[setting] * perTransform);
    Use(kSettings[0]);
}

// The bare baselines first, each before the redraw compared with it; the live
// chunks last, as starting to record empties the buffer.
void RegisterAll() {
    for (int i = 0; i < kSettingCount; ++i) {
        const std::string name = kSettings[i].name;
        benchmark::RegisterBenchmark(("BareTransforms/" + name).c_str(), BM_BareTransforms, i)
            ->Unit(benchmark::kMillisecond);
        if (kSettings[i].bandwidth > 1) {
            benchmark::RegisterBenchmark(("AntiAliasFilter/" + name).c_str(), BM_AntiAliasFilter, i)
                ->Unit(benchmark::kMillisecond);
        }
        for (auto [threads, label] : {std::pair{1, "/OneThread"}, std::pair{0, "/EveryCore"}}) {
            benchmark::RegisterBenchmark(("RedrawWholeWindow1920x1080/" + name + label).c_str(),
                                         BM_RedrawWholeWindow, i, threads)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RegisterBenchmark("ToolboxShare/ColumnCopies/Transform128Bandwidth2Panel128", BM_ColumnCopies)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ToolboxShare/WindowCopy1920x1080", BM_WindowCopy)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LiveChunk882/Defaults", BM_LiveChunk, 0, false)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("LiveChunk882/Defaults/WithRepaint", BM_LiveChunk, 0, true)
        ->Unit(benchmark::kMicrosecond);
    for (int i : {2, 3}) {
        benchmark::RegisterBenchmark((std::string("LiveChunk882/") + kSettings[i].name + "/WithRepaint").c_str(),
                                     BM_LiveChunk, i, true)
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const PrivateHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ToolboxApplication application(argc, argv);
    SetSoundInputDeviceFactory([] { return std::make_unique<SilentInput>(); });
    SetAppModalLoopScript([](WindowRef window) {
        const ControlID ok{'abok', 1};
        ControlRef button;
        if (GetControlByID(window, &ok, &button) == noErr) SendControlHit(button);
    });
    auto app = std::make_unique<MainObject>();
    gApp = app.get();
    // The menu bar appears with the first events and takes its height from
    // the content; size the content after that.
    QCoreApplication::processEvents();
    SizeWindow(app->GetMainWindow()->GetMainWindow(), kWidth, kHeight, true);
    QCoreApplication::processEvents();
    const Rect dim = app->GetMainWindow()->GetGWorld()->GetDim();
    if (dim.right != kWidth || dim.bottom != kHeight) {
        std::fprintf(stderr, "main image is %d x %d, not %d x %d\n", dim.right, dim.bottom, kWidth, kHeight);
    }
    benchmark::Initialize(&argc, argv);
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    app.reset();
    RemoveApplicationEventHandlers();
    SetSoundInputDeviceFactory({});
    SetAppModalLoopScript({});
    return 0;
}
