#include "PulseSoundInput.h"

#include "DropoutDetector.h"
#include "SteadyClock.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kBytesPerSecond = kRate * 2;
// The stream hands sound over one chunk (1/50 s) at a time, as soon as it is
// there; the server's own queue behind it stays as large as the server likes.
// PipeWire's pulse server (0.3.65, Debian 12's) loses and repeats parts of a
// record stream whose fragment is short: at 10 ms and at 20 ms a take of 10 s
// now and then lacks a stretch of one or two cycles, or holds half a stretch
// of silence and half of later sound, and nothing in the stream's counts or
// timing tells. Fragments of 1024 samples
// (a desktop's cycle) and of 25 ms came out whole at the graph's cycles of 512
// and of 1024 samples (bench/README.md), so there a fragment is 1024 samples,
// which keeps a sound's column within two chunks and 30 ms of its arrival.
constexpr uint32_t kFragmentBytes = 1764;
constexpr uint32_t kPipeWireFragmentBytes = 2048;
// Sound kept while the application does not take it: the longest take and a
// minute more, so a take is never cut short by a busy application.
constexpr int64_t kBacklogBytes = 33LL * 60 * kBytesPerSecond;
// How long a start waits for the server, and how long a take waits for a
// server that went away to come back before it ends.
constexpr double kConnectSeconds = 5.0;
constexpr double kReturnSeconds = 10.0;
constexpr double kRetrySeconds = 0.1;
// How often the server is asked where the stream stands, where it tells of
// sound it skipped.
constexpr double kTimingSeconds = 0.5;
// How long a stop waits past the sound in flight before it gives up on it.
constexpr double kStopGraceSeconds = 0.5;

pa_time_event* After(pa_threaded_mainloop* loop, double seconds, pa_time_event_cb_t callback, void* self) {
    timeval when;
    pa_gettimeofday(&when);
    pa_timeval_add(&when, pa_usec_t(seconds * 1e6));
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
    return api->time_new(api, &when, callback, self);
}

class PulseSoundInput : public SoundInputDevice {
public:
    ~PulseSoundInput() override { Stop(); }

    // Only tells whether a server with an input is there now; each start
    // looks again.
    OSStatus Open(int sampleRate, int channels, int bitsPerSample) override {
        if (sampleRate != kRate || channels != 1 || bitsPerSample != 16) {
            return Fail(kSoundInputOpenErr, "the sound input records 44100 Hz mono 16-bit only");
        }
        if (!Connect(false)) return Fail(kSoundInputOpenErr, reason);
        EndConnection();
        return noErr;
    }

    OSStatus Start() override {
        Stop();
        if (!Connect(true)) return Fail(kSoundInputStartErr, reason);
        return noErr;
    }

    // The take ends at the moment of the stop: the sound still on its way
    // from the server is taken in first, and nothing that came later.
    OSStatus Stop() override {
        if (!loop) return noErr;
        pa_threaded_mainloop_lock(loop);
        if (phase == Phase::Streaming) TakeInWhatIsInFlight();
        pa_threaded_mainloop_unlock(loop);
        EndConnection();
        return noErr;
    }

    // The input goes on while a dialog is open: pausing would lose the sound
    // of the take meanwhile.
    void Pause() override {}
    void Resume() override {}

    bool NextChunk(int maxBytes, const char** data, int* length, short* writeType) override {
        if (!loop) return Drain(maxBytes, data, length, writeType);
        pa_threaded_mainloop_lock(loop);
        const bool got = Drain(maxBytes, data, length, writeType);
        pa_threaded_mainloop_unlock(loop);
        return got;
    }

    double SecondsUntilChunk(int chunkBytes) const override {
        if (!loop) return double(chunkBytes) / kBytesPerSecond;
        pa_threaded_mainloop_lock(loop);
        const int64_t waiting = int64_t(pending.size() - pendingStart);
        pa_threaded_mainloop_unlock(loop);
        return double(std::max<int64_t>(chunkBytes - waiting, 0)) / kBytesPerSecond;
    }

    bool HasFailed() const override {
        if (!loop) return false;
        pa_threaded_mainloop_lock(loop);
        const bool failed = phase == Phase::Failed;
        pa_threaded_mainloop_unlock(loop);
        return failed;
    }

    QString LastError() const override { return QString::fromStdString(reason); }
    qint64 LostBytes() const override { return lost; }

    const std::vector<SoundInputDropout>& Dropouts() const override {
        if (!loop) return shownDropouts;
        pa_threaded_mainloop_lock(loop);
        shownDropouts = dropouts;
        pa_threaded_mainloop_unlock(loop);
        return shownDropouts;
    }

    void SelectInput(const QByteArray& deviceId) override { selected = deviceId.toStdString(); }
    QByteArray SelectedInput() const override { return QByteArray::fromStdString(selected); }
    void SetInputLevel(double value) override { level = value; }
    double InputLevel() const override { return level; }

private:
    enum class Phase { Connecting, Streaming, Lost, Failed };

    OSStatus Fail(OSStatus status, const std::string& why) {
        reason = why;
        return status;
    }

    // Starts the library's thread and connects; with record, a stream is
    // opened too. Returns once the connection stands or has failed.
    bool Connect(bool record) {
        ResetTake();
        recording = record;
        loop = pa_threaded_mainloop_new();
        pa_threaded_mainloop_start(loop);
        pa_threaded_mainloop_lock(loop);
        phase = Phase::Connecting;
        started = false;
        BeginConnection();
        const double deadline = SteadySeconds() + kConnectSeconds;
        pa_time_event* wake = After(loop, kConnectSeconds, OnWake, this);
        while (phase == Phase::Connecting && !(record ? stream && started : serverKnown) && SteadySeconds() < deadline) {
            pa_threaded_mainloop_wait(loop);
        }
        pa_threaded_mainloop_get_api(loop)->time_free(wake);
        const bool ready = phase != Phase::Failed && (record ? started : serverKnown);
        if (!ready && reason.empty()) reason = "the sound server did not answer";
        if (ready && record) timing = After(loop, kTimingSeconds, OnTimingDue, this);
        pa_threaded_mainloop_unlock(loop);
        if (!ready) EndConnection();
        return ready;
    }

    void ResetTake() {
        pending.clear();
        pendingStart = 0;
        received = 0;
        holes = 0;
        skipped = 0;
        kept = 0;
        lost = 0;
        limit = -1;
        dropouts.clear();
        shownDropouts.clear();
        reason.clear();
        serverKnown = false;
        gapPending = false;
        floodEnd = -1;
        detector = DropoutDetector(kRate);
    }

    static void OnWake(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
        pa_threaded_mainloop_signal(static_cast<PulseSoundInput*>(self)->loop, 0);
    }

    void BeginConnection() {
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "TarvolinLive");
        pa_context_set_state_callback(context, OnContextState, this);
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) LoseServer();
    }

    static void OnContextState(pa_context* context, void* data) {
        auto* self = static_cast<PulseSoundInput*>(data);
        if (context != self->context) return;
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            pa_operation_unref(pa_context_get_server_info(context, OnServerInfo, self));
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            self->LoseServer();
            break;
        default:
            break;
        }
    }

    // PipeWire's pulse server skips sound that a stream left unread too long
    // and says so in the stream's read index; PulseAudio drops it silently,
    // and there the arrival of the sound is set against the clock. The two
    // also differ in the fragments they deliver whole (see kPipeWireFragmentBytes).
    static void OnServerInfo(pa_context*, const pa_server_info* info, void* data) {
        auto* self = static_cast<PulseSoundInput*>(data);
        self->serverTellsSkips = info && info->server_name && std::strstr(info->server_name, "PipeWire");
        self->serverKnown = true;
        if (self->recording) self->OpenStream(true);
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    void OpenStream(bool chosen) {
        const pa_sample_spec spec{PA_SAMPLE_S16NE, kRate, 1};
        stream = pa_stream_new(context, "Recording", &spec, nullptr);
        pa_stream_set_state_callback(stream, OnStreamState, this);
        pa_stream_set_read_callback(stream, OnRead, this);
        pa_buffer_attr attributes;
        attributes.maxlength = uint32_t(-1);
        attributes.tlength = attributes.prebuf = attributes.minreq = uint32_t(-1);
        attributes.fragsize = serverTellsSkips ? kPipeWireFragmentBytes : kFragmentBytes;
        const char* device = chosen && !selected.empty() ? selected.c_str() : nullptr;
        triedChosen = device != nullptr;
        if (pa_stream_connect_record(stream, device, &attributes, PA_STREAM_ADJUST_LATENCY) < 0) LoseServer();
    }

    static void OnStreamState(pa_stream* stream, void* data) {
        auto* self = static_cast<PulseSoundInput*>(data);
        if (stream != self->stream) return;
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            self->StreamReady();
            break;
        case PA_STREAM_FAILED:
            self->StreamFailed();
            break;
        default:
            break;
        }
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    void StreamReady() {
        if (phase == Phase::Lost) gapPending = true;
        phase = Phase::Streaming;
        started = true;
        streamStart = received + holes + skipped;
        detector.Restart();
    }

    // A chosen input that is not there gives way to the default one, as the
    // settings promise; any other failure is a lost server.
    void StreamFailed() {
        if (triedChosen && pa_context_get_state(context) == PA_CONTEXT_READY &&
            pa_context_errno(context) == PA_ERR_NOENTITY) {
            pa_stream_unref(stream);
            stream = nullptr;
            OpenStream(false);
            return;
        }
        if (!started) reason = std::string("the sound input did not start: ") + pa_strerror(pa_context_errno(context));
        LoseServer();
    }

    // Before the take began a failure ends the start; during it the server
    // is looked for again until it returns or the wait is over.
    void LoseServer() {
        if (phase == Phase::Failed) return;
        if (!started) {
            if (reason.empty()) reason = std::string("no sound server is running: ") + pa_strerror(pa_context_errno(context));
            phase = Phase::Failed;
            pa_threaded_mainloop_signal(loop, 0);
            return;
        }
        if (phase != Phase::Lost) {
            phase = Phase::Lost;
            lostAt = SteadySeconds();
            lostPosition = kept / 2;
        }
        if (!retry) retry = After(loop, kRetrySeconds, OnRetry, this);
    }

    static void OnRetry(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* data) {
        auto* self = static_cast<PulseSoundInput*>(data);
        api->time_free(event);
        self->retry = nullptr;
        self->ReleaseStreamAndContext();
        if (SteadySeconds() - self->lostAt > kReturnSeconds) {
            self->reason = "the sound input lost its sound server";
            self->phase = Phase::Failed;
            pa_threaded_mainloop_signal(self->loop, 0);
            return;
        }
        self->BeginConnection();
    }

    void ReleaseStreamAndContext() {
        if (stream) {
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_set_read_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
            stream = nullptr;
        }
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
    }

    static void OnRead(pa_stream* stream, size_t, void* data) {
        auto* self = static_cast<PulseSoundInput*>(data);
        const void* bytes = nullptr;
        size_t length = 0;
        while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &bytes, &length) == 0 && length > 0) {
            if (bytes) {
                self->Take(static_cast<const char*>(bytes), int64_t(length));
            } else {
                self->NoteHole(int64_t(length));
            }
            pa_stream_drop(stream);
        }
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    void Take(const char* bytes, int64_t length) {
        const double now = SteadySeconds();
        if (limit >= 0) length = std::clamp<int64_t>(limit - received, 0, length);
        if (length == 0) return;
        if (gapPending) NoteReturn(now, length);
        if (!serverTellsSkips) NoteArrival(now, length);
        if (serverTellsSkips) FollowFlood(now, length / 2);
        received += length;
        const int64_t room = std::max<int64_t>(kBacklogBytes - int64_t(pending.size() - pendingStart), 0);
        const int64_t keep = std::min(length, room);
        const std::size_t at = pending.size();
        pending.insert(pending.end(), bytes, bytes + keep);
        if (level < 1.0) Scale(pending.data() + at, keep / 2);
        kept += keep;
        lost += length - keep;
        lastArrival = now;
    }

    // The level scales the samples as they arrive, truncating towards zero.
    void Scale(char* bytes, int64_t count) const {
        for (int64_t i = 0; i < count; ++i) {
            int16_t sample;
            std::memcpy(&sample, bytes + 2 * i, 2);
            sample = int16_t(sample * level);
            std::memcpy(bytes + 2 * i, &sample, 2);
        }
    }

    void NoteArrival(double now, int64_t length) {
        if (const auto dropout = detector.Arrived(now, now, length / 2)) {
            dropouts.push_back({std::min(dropout->position, kept / 2), dropout->length});
        }
    }

    // The time without a server, less the sound that came with the return,
    // is what the take lacks.
    void NoteReturn(double now, int64_t length) {
        gapPending = false;
        const int64_t gap = std::llround((now - lastArrival) * kRate) - length / 2;
        if (gap >= int64_t(DropoutDetector::sThresholdSeconds * kRate)) dropouts.push_back({lostPosition, gap});
    }

    // A hole in the stream is sound the server had to skip.
    void NoteHole(int64_t length) {
        holes += length;
        if (length / 2 > 0) dropouts.push_back({kept / 2, length / 2});
    }

    // After the stream was not read for a while, what the server had sent
    // before it skipped pours in faster than real time; the skip lies where
    // that flood ends and the sound goes on at its own pace.
    void FollowFlood(double now, int64_t samples) {
        const int64_t here = kept / 2;
        if (now - lastArrival > DropoutDetector::sPauseSeconds) {
            floodStartTime = now;
            floodStartPosition = here;
            floodEnd = here + samples;
            floodAhead = samples;
            AskWhereTheStreamStands();
            return;
        }
        const double ahead = double(here + samples - floodStartPosition) - (now - floodStartTime) * kRate;
        if (ahead > floodAhead + samples / 2.0) floodEnd = here + samples;
        floodAhead = std::max(floodAhead, ahead);
    }

    void AskWhereTheStreamStands() {
        if (!stream || phase != Phase::Streaming || !serverTellsSkips) return;
        pa_operation* op = pa_stream_update_timing_info(stream, OnTiming, this);
        if (op) pa_operation_unref(op);
    }

    static void OnTimingDue(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* data) {
        static_cast<PulseSoundInput*>(data)->AskWhereTheStreamStands();
        timeval when;
        pa_gettimeofday(&when);
        pa_timeval_add(&when, pa_usec_t(kTimingSeconds * 1e6));
        api->time_restart(event, &when);
    }

    // The stream's read index counts what the server skipped as read; what
    // the library has queued for reading still counts as unread there.
    static void OnTiming(pa_stream* stream, int success, void* data) {
        auto* self = static_cast<PulseSoundInput*>(data);
        if (!success || stream != self->stream) return;
        const pa_timing_info* info = pa_stream_get_timing_info(stream);
        if (!info || info->read_index_corrupt) return;
        const int64_t readHere = self->received + self->holes + self->skipped - self->streamStart;
        const int64_t jump = info->read_index - readHere;
        if (jump >= int64_t(DropoutDetector::sThresholdSeconds * kBytesPerSecond)) {
            self->skipped += jump;
            self->dropouts.push_back({self->floodEnd >= 0 ? self->floodEnd : self->kept / 2, jump / 2});
            self->floodEnd = -1;
        }
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    // Asks where the stream stands now; the server's answer tells how much
    // sound is still on its way, which is taken in before the stream ends.
    void TakeInWhatIsInFlight() {
        const double stopAt = SteadySeconds();
        bool answered = false;
        auto done = [](pa_stream*, int, void* flag) { *static_cast<bool*>(flag) = true; };
        pa_operation* op = pa_stream_update_timing_info(stream, done, &answered);
        while (op && !answered && phase == Phase::Streaming && SteadySeconds() < stopAt + kStopGraceSeconds) {
            pa_threaded_mainloop_unlock(loop);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            pa_threaded_mainloop_lock(loop);
        }
        if (op) pa_operation_unref(op);
        pa_usec_t latency = 0;
        int negative = 0;
        if (answered && pa_stream_get_latency(stream, &latency, &negative) == 0 && !negative) {
            const double since = SteadySeconds() - stopAt;
            const int64_t inFlight = std::max<int64_t>(std::llround((double(latency) / 1e6 - since) * kRate), 0) * 2;
            limit = received + inFlight;
            const double until = SteadySeconds() + double(latency) / 1e6 + kStopGraceSeconds;
            while (received < limit && phase == Phase::Streaming && SteadySeconds() < until) {
                pa_threaded_mainloop_unlock(loop);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                pa_threaded_mainloop_lock(loop);
            }
        }
        limit = received;
    }

    // Ends the stream, the connection and the library's thread; what was
    // taken in stays to be handed over.
    void EndConnection() {
        if (!loop) return;
        pa_threaded_mainloop_lock(loop);
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
        if (retry) api->time_free(retry);
        if (timing) api->time_free(timing);
        retry = timing = nullptr;
        ReleaseStreamAndContext();
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
        shownDropouts = dropouts;
    }

    // A stopped device hands over its last piece too, however short.
    bool Drain(int maxBytes, const char** data, int* length, short* writeType) {
        const std::size_t waiting = pending.size() - pendingStart;
        const std::size_t piece = loop ? std::size_t(maxBytes) : std::min(waiting, std::size_t(maxBytes));
        if (waiting < piece || piece == 0) {
            pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(pendingStart));
            pendingStart = 0;
            return false;
        }
        handed.assign(pending.begin() + std::ptrdiff_t(pendingStart),
                      pending.begin() + std::ptrdiff_t(pendingStart + piece));
        pendingStart += piece;
        *data = handed.data();
        *length = int(piece);
        *writeType = kSoundWriteAppend;
        return true;
    }

    pa_threaded_mainloop* loop = nullptr;
    // Everything below is guarded by the loop's lock while the loop runs.
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    pa_time_event* retry = nullptr;
    pa_time_event* timing = nullptr;
    Phase phase = Phase::Connecting;
    bool recording = false;
    bool started = false;  // the take's first stream has opened
    bool serverKnown = false;
    bool serverTellsSkips = false;
    bool triedChosen = false;
    std::vector<char> pending;     // sound taken in but not yet handed over
    std::size_t pendingStart = 0;  // bytes of pending already handed over
    int64_t received = 0;          // bytes of sound read from the streams of the take
    int64_t holes = 0;             // bytes the streams marked as skipped
    int64_t skipped = 0;           // bytes the server's read index skipped
    int64_t streamStart = 0;       // the stream position where the current stream began
    int64_t kept = 0;              // bytes of sound kept for the application
    int64_t lost = 0;              // bytes that found no room
    int64_t limit = -1;            // no sound past this count of received bytes is kept
    double lastArrival = 0.0;
    double lostAt = 0.0;
    int64_t lostPosition = 0;
    // The flood that followed the last time the stream was not read: when it
    // began, where, where it ended, and how far ahead of real time it got.
    double floodStartTime = 0.0;
    int64_t floodStartPosition = 0;
    int64_t floodEnd = -1;
    double floodAhead = 0.0;  // the samples kept when the stream's place was last asked for
    bool gapPending = false;  // the next sound is the first after a lost server
    DropoutDetector detector{double(kRate)};
    std::vector<SoundInputDropout> dropouts;
    mutable std::vector<SoundInputDropout> shownDropouts;
    std::vector<char> handed;  // the chunk last handed over, on the main thread
    std::string reason;
    std::string selected;
    double level = 1.0;
};

}  // namespace

std::unique_ptr<SoundInputDevice> CreatePulseSoundInput() { return std::make_unique<PulseSoundInput>(); }
