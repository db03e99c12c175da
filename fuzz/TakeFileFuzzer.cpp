// Starts the program over the input as the take file a run cut off left
// behind: its header read, the unfinished take offered, recovered and shown.
// Only whole samples the file really holds, after its header, may come back;
// a file that is not an unfinished take of this program is not offered.
#include "FuzzProgram.h"
#include "RamSoundBuffer.h"
#include "TakeFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The header fields as the take file lays them out, read apart from the
// program's own reader.
bool LooksUnfinished(const uint8_t* data, std::size_t size) {
    if (size < std::size_t(TakeFile::sHeaderBytes)) return false;
    int32_t version = 0, rate = 0, clean = 0;
    std::memcpy(&version, data + 8, 4);
    std::memcpy(&rate, data + 12, 4);
    std::memcpy(&clean, data + 24, 4);
    return std::memcmp(data, "TLTAKE\0\0", 8) == 0 && version == 1 && rate == 44100 && clean == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::StartApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using fuzzing::Require;
    fuzzing::WriteFileOrDie(fuzzing::FirstTakeFilePath(), data, size);
    fuzzing::ProgramRun run;
    const RamSoundBuffer& buffer = *run.App().GetRamSoundBuffer();
    const int64_t recovered = buffer.GetBufferNumRecordedShorts();
    const auto header = std::size_t(TakeFile::sHeaderBytes);
    const std::size_t held = size > header ? size - header : 0;
    Require(run.AskedToRecover() == (recovered > 0), "a take is offered exactly when one comes back");
    if (!LooksUnfinished(data, size)) Require(!run.AskedToRecover(), "only an unfinished take is offered");
    Require(std::size_t(recovered) * 2 <= held, "only samples the file holds");
    Require(recovered <= buffer.GetBufferSizeShorts(), "the take within the buffer");
    if (recovered > 0) {
        Require(std::memcmp(buffer.GetStart(), data + TakeFile::sHeaderBytes, std::size_t(recovered) * 2) == 0,
                "the samples as the file holds them");
    }
    Require(fuzzing::TakeAlerts().empty(), "no message for a take file");
    return 0;
}
