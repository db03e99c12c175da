// The command line's detection against floors measured in the same run.
//
// DetectAgainstDecode: a 32-minute FLAC (calls in noise). The plain decode of
// the file by libsndfile is the floor. x_decode is the CPU time of
// `TarvolinLive --detect FILE`, run as a user runs it, over the decode's; as
// the command decodes the file too, the detector's own share is
// detector_x_decode: the detection in this process (the file read in blocks
// and searched, SoundFileStream and the detector) less the same blocked read
// alone, over the decode.
//
// PeakResidentOnTenHours: the peak resident memory of the command on a file
// of ten hours (digital silence with a call every half minute, written
// sparse, so it costs no disk), beside the command's own on a file of one
// second: peak_MB, floor_MB and x_floor. The goal is peak_MB under 200.
//
// FolderThroughGnuParallel: forty one-minute files through
// `parallel TarvolinLive --detect {} '>' {.}.Table.1.selections.txt` on both
// cores, against the same commands one at a time: x_parallel is the time of
// one at a time over GNU parallel's (2 at best on two idle cores).
#include "FileDetection.h"
#include "SoundFileStream.h"
#include "support/ChildProcess.h"
#include "support/PrivateHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <ctime>
#include <numbers>
#include <random>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kRate = 44100;
QTemporaryDir* gFolder = nullptr;

QString InFolder(const QString& name) { return gFolder->filePath(name); }

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs the command with no output; its exit status, its CPU seconds and its
// peak resident memory in bytes.
struct ChildCost {
    int status = -1;
    double cpuSeconds = 0.0;
    double peakBytes = 0.0;
};

ChildCost RunDetect(const QString& file) {
    const pid_t pid = Spawn({TARVOLIN_BINARY_DIR "/TarvolinLive", "--detect", file.toStdString()}, {});
    ChildCost cost;
    int status = 0;
    rusage usage{};
    if (pid <= 0 || wait4(pid, &status, 0, &usage) != pid) return cost;
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    cost.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    cost.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    cost.peakBytes = double(usage.ru_maxrss) * 1024.0;
    return cost;
}

// A 3 kHz call of a tenth of a second.
int16_t Call(int64_t i) {
    return int16_t(std::lround(6000.0 * std::sin(2.0 * std::numbers::pi * 3000.0 * double(i) / kRate)));
}

// Calls every 0.7 s over noise, written a block at a time.
bool WriteCallsInNoise(const QString& path, int format, double seconds, unsigned seed) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = format;
    SNDFILE* out = sf_open(qPrintable(path), SFM_WRITE, &info);
    if (!out) return false;
    std::minstd_rand random(seed);
    std::normal_distribution<double> noise(0.0, 200.0);
    const int64_t frames = std::llround(seconds * kRate);
    std::vector<int16_t> block(65536);
    bool whole = true;
    for (int64_t first = 0; first < frames && whole; first += int64_t(block.size())) {
        const int64_t count = std::min<int64_t>(int64_t(block.size()), frames - first);
        for (int64_t i = 0; i < count; ++i) {
            const int64_t n = first + i;
            const bool on = n % 30870 < 4410;
            block[std::size_t(i)] = int16_t(std::lround(noise(random)) + (on ? Call(n) : 0));
        }
        whole = sf_writef_short(out, block.data(), count) == count;
    }
    return sf_close(out) == 0 && whole;
}

// Ten hours of digital silence and a call every 30 s, as a WAV file whose
// silence is never written: seeking past it leaves holes the file system
// reads as zeros.
bool WriteSparseTenHours(const QString& path) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(qPrintable(path), SFM_WRITE, &info);
    if (!out) return false;
    const int64_t frames = int64_t(10) * 3600 * kRate;
    std::vector<int16_t> call(4410);
    bool whole = true;
    for (int64_t first = 0; first + int64_t(call.size()) < frames && whole; first += 30 * kRate) {
        for (std::size_t i = 0; i < call.size(); ++i) call[i] = Call(int64_t(i));
        whole = sf_seek(out, first, SEEK_SET) == first &&
                sf_writef_short(out, call.data(), sf_count_t(call.size())) == sf_count_t(call.size());
    }
    const int16_t last = 0;
    whole = whole && sf_seek(out, frames - 1, SEEK_SET) == frames - 1 && sf_writef_short(out, &last, 1) == 1;
    return sf_close(out) == 0 && whole;
}

// libsndfile's plain decode of the whole file into 16-bit samples, a block at a time.
int64_t Decode(const QString& path) {
    SF_INFO info{};
    SNDFILE* in = sf_open(qPrintable(path), SFM_READ, &info);
    if (!in) return 0;
    std::vector<int16_t> block(65536);
    int64_t total = 0;
    for (sf_count_t n; (n = sf_readf_short(in, block.data(), sf_count_t(block.size()))) > 0;) total += n;
    sf_close(in);
    return total;
}

int64_t StreamAlone(const QString& path) {
    SoundFileStream stream;
    if (!stream.Open(path)) return 0;
    std::vector<int16_t> block(65536);
    while (stream.Next(block.data(), int64_t(block.size())) > 0) {
    }
    return stream.GetNumSamples();
}

void DetectAgainstDecode(benchmark::State& state) {
    const QString file = InFolder("take.flac");
    if (!QFile::exists(file) && !WriteCallsInNoise(file, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1920.0, 1))
        state.SkipWithError("cannot write the take file");
    double decodeSeconds = 0.0, streamSeconds = 0.0, detectSeconds = 0.0, commandSeconds = 0.0;
    int64_t events = 0;
    for (auto _ : state) {
        double start = ThreadSeconds();
        benchmark::DoNotOptimize(Decode(file));
        decodeSeconds += ThreadSeconds() - start;
        start = ThreadSeconds();
        benchmark::DoNotOptimize(StreamAlone(file));
        streamSeconds += ThreadSeconds() - start;
        start = ThreadSeconds();
        DetectorSettings settings;
        settings.columns = {128, 2, 128, 0};
        settings.band = {0.0, 63 * 44100.0 / 256};
        DetectInFile(file, settings, [&](const DetectedEvent&, const HeldSound&) { return ++events > 0; });
        detectSeconds += ThreadSeconds() - start;
        const ChildCost command = RunDetect(file);
        if (command.status != 0) state.SkipWithError("the command failed");
        commandSeconds += command.cpuSeconds;
    }
    const double n = double(state.iterations());
    state.counters["decode_s"] = decodeSeconds / n;
    state.counters["command_s"] = commandSeconds / n;
    state.counters["x_decode"] = commandSeconds / decodeSeconds;
    state.counters["detector_x_decode"] = (detectSeconds - streamSeconds) / decodeSeconds;
    state.counters["events"] = double(events) / n;
}

void PeakResidentOnTenHours(benchmark::State& state) {
    const QString tenHours = InFolder("ten-hours.wav"), oneSecond = InFolder("one-second.wav");
    if (!WriteSparseTenHours(tenHours) || !WriteCallsInNoise(oneSecond, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0, 2))
        state.SkipWithError("cannot write the files");
    double peak = 0.0, floor = 0.0;
    for (auto _ : state) {
        const ChildCost small = RunDetect(oneSecond), large = RunDetect(tenHours);
        if (small.status != 0 || large.status != 0) state.SkipWithError("the command failed");
        floor = std::max(floor, small.peakBytes);
        peak = std::max(peak, large.peakBytes);
    }
    QFile::remove(tenHours);
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["floor_MB"] = floor / 1e6;
    state.counters["x_floor"] = peak / floor;
    state.counters["under_200MB"] = peak < 200e6 ? 1.0 : 0.0;
}

double WallSeconds(const std::vector<std::string>& command) {
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = Spawn(command, {});
    int status = -1;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    return double(timer.nsecsElapsed()) * 1e-9;
}

void FolderThroughGnuParallel(benchmark::State& state) {
    const QString folder = InFolder("recordings");
    QDir().mkpath(folder);
    for (unsigned n = 0; n < 40; ++n) {
        const QString file = QString("%1/site-%2.wav").arg(folder).arg(n, 2, 10, QChar('0'));
        if (!QFile::exists(file) && !WriteCallsInNoise(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 60.0, n + 10))
            state.SkipWithError("cannot write the files");
    }
    const std::string program = TARVOLIN_BINARY_DIR "/TarvolinLive";
    const std::string inFolder = "cd '" + folder.toStdString() + "' && ";
    const std::string oneAtATime =
        inFolder + "for f in *.wav; do '" + program + "' --detect \"$f\" > \"${f%.*}.Table.1.selections.txt\"; done";
    const std::string parallel =
        inFolder + "parallel -j2 '" + program + "' --detect {} '>' {.}.Table.1.selections.txt ::: *.wav";
    double serialSeconds = 0.0, parallelSeconds = 0.0;
    for (auto _ : state) {
        const double serial = WallSeconds({"bash", "-c", oneAtATime});
        const double both = WallSeconds({"bash", "-c", parallel});
        if (serial < 0.0 || both < 0.0) state.SkipWithError("a run failed (is GNU parallel installed?)");
        serialSeconds += serial;
        parallelSeconds += both;
    }
    const double n = double(state.iterations());
    state.counters["one_at_a_time_s"] = serialSeconds / n;
    state.counters["parallel_s"] = parallelSeconds / n;
    state.counters["x_parallel"] = serialSeconds / parallelSeconds;
}

}  // namespace

BENCHMARK(DetectAgainstDecode)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(PeakResidentOnTenHours)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(FolderThroughGnuParallel)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
    const PrivateHome home;
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder(QDir::tempPath() + "/tarvolin-detect-bench-XXXXXX");
    gFolder = &folder;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
