// Sound for the private sound server's pipe, as a card would deliver it: a
// signal in which any four samples in a row tell their own place, written
// from a thread of its own at real-time pace or a multiple of it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

int16_t PlaceSignalAt(long i);
// Where in the signal a take of at least four samples begins, or -1.
long PlaceInSignal(const int16_t* take);
// The silent samples a take of count samples begins with. A pipe source
// that keeps the server's clock (PipeWire's) sends silence while nothing is
// fed, so a take there begins with silence before the fed sound.
long LeadingSilence(const int16_t* take, long count);

// A stretch of the signal that a take lacks: where in the take it is
// missing, and how many samples of the signal are gone there.
struct SignalLoss {
    long position;
    long length;
};
// Every loss in a take of the signal that begins at its place first. A few
// samples that are not the signal at all, as a sound library may deliver
// at a gap, count with the loss they stand in.
std::vector<SignalLoss> LossesInTake(const int16_t* take, long count, long first);

// Writes count samples into a pipe opened without blocking, waiting at most
// patience for room in it. False when the pipe is closed, or stays full as
// it does once its reader has stopped reading: a server that hangs must not
// hold its feeder, and with it the test, for ever.
bool WriteToPipe(int fd, const int16_t* samples, long count,
                 std::chrono::milliseconds patience = std::chrono::seconds(2));

// Gives the calling thread, a feeder that stands in for a sound card, the
// processor before the programs under test where the system allows it (as
// root, or with a real-time limit): a card's sound arrives on time however
// busy the machine is. Elsewhere the thread stays as it was.
void KeepTimeLikeACard();

class PacedFeeder {
public:
    // Writes seconds of the signal into SoundServer::fifo, at speed times
    // real time, from its place from on. Destroying the feeder stops the
    // writing.
    explicit PacedFeeder(double seconds, double speed = 1.0, long from = 0);
    ~PacedFeeder();
    std::atomic<bool> done{false};  // all was written

private:
    void Feed(double seconds, double speed, long from);
    std::atomic<bool> stop{false};
    std::thread thread;
};
