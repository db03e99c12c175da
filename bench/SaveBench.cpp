// Cost of saving a full 32-minute take as AIFF, WAV and FLAC, against a plain write of the
// same number of bytes to the same folder, measured in the same run (absolute
// times on shared machines drift). The save swaps the bytes (and, at 22.05 kHz,
// takes every second sample) block by block and writes beside the target
// before renaming it over, so the ratio shows what that costs.
#include "AIFFfileHandler.h"
#include "Application.h"
#include "SaveDialog.h"
#include "support/PrivateHome.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kFullTake = 32 * 60 * 44100;

QTemporaryDir* gFolder = nullptr;

const std::vector<int16_t>& Take() {
    static const std::vector<int16_t> take = [] {
        std::vector<int16_t> samples(kFullTake);
        for (int32_t i = 0; i < kFullTake; ++i) samples[std::size_t(i)] = int16_t(i * 7919);
        return samples;
    }();
    return take;
}

// The extension chooses the format.
const char* const kExtensions[] = {"aiff", "wav", "flac"};

void SaveFullTake(benchmark::State& state) {
    const bool half = state.range(0) == 1;
    AIFFfileHandler handler;
    if (half) handler.ChangeSaveRate();
    const QString path =
        gFolder->filePath(QString("take-%1.%2").arg(half ? 22050 : 44100).arg(kExtensions[state.range(1)]));
    SetSaveDialogScript([path] { return path; });
    for (auto _ : state) {
        handler.WriteAIFFfile(reinterpret_cast<const char*>(Take().data()), kFullTake, 1, 16, 44100);
    }
    SetSaveDialogScript({});
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(path).size());
}

// The floor: the file's size in one plain write of bytes already in order,
// with (range 1) or without the flush to the disk that a safe replace needs.
void PlainWrite(benchmark::State& state) {
    const bool half = state.range(0) == 1;
    const bool synced = state.range(1) == 1;
    const std::size_t bytes = std::size_t(half ? kFullTake / 2 : kFullTake) * 2;
    const QString path = gFolder->filePath("plain.raw");
    for (auto _ : state) {
        std::FILE* file = std::fopen(qPrintable(path), "wb");
        std::fwrite(Take().data(), 1, bytes, file);
        std::fflush(file);
        if (synced) fsync(fileno(file));
        std::fclose(file);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

}  // namespace

BENCHMARK(PlainWrite)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"half", "synced"})->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(SaveFullTake)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"half", "format"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

int main(int argc, char** argv) {
    const PrivateHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ToolboxApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder(QDir::tempPath() + "/tarvolin-save-bench-XXXXXX");
    gFolder = &folder;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
