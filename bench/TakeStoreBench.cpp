// Cost of storing a minute of sound, chunk by chunk as the sound input hands it
// over (1/50 s each), into a fresh buffer: in memory alone against in the take
// file, measured in the same run (absolute times on shared machines drift).
// The time counted is the thread's CPU time, page faults and the reservation
// of disk space included; the disk's own writing happens later, elsewhere.
#include "Application.h"
#include "RamSoundBuffer.h"
#include "TakeFile.h"
#include "support/PrivateHome.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kChunkBytes = 1764;
constexpr int kChunksPerMinute = 50 * 60;

void StoreOneMinute(benchmark::State& state) {
    const bool inTakeFile = state.range(0) == 1;
    std::vector<char> chunk(kChunkBytes);
    for (int i = 0; i < kChunkBytes; ++i) chunk[std::size_t(i)] = char(i * 31);
    for (auto _ : state) {
        state.PauseTiming();
        auto buffer = std::make_unique<RamSoundBuffer>();
        auto file = std::make_unique<TakeFile>(RamSoundBuffer::sBufferNumBytes);
        if (inTakeFile) {
            file->Open();
            buffer->SetTakeFile(file.get());
        }
        state.ResumeTiming();
        for (int i = 0; i < kChunksPerMinute; ++i) buffer->StoreBytes(chunk.data(), kChunkBytes);
        state.PauseTiming();
        buffer.reset();
        file.reset();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(StoreOneMinute)->Arg(0)->Arg(1)->ArgName("inTakeFile")->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const PrivateHome home;
    ToolboxApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
