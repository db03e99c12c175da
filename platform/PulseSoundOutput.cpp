// Plays one stretch through a libpulse playback stream; see PulseSoundOutput.h.
#include "PulseSoundOutput.h"

#include "SteadyClock.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <string>

namespace {

constexpr int kRate = 44100;
constexpr int kBytesPerSecond = kRate * 2;
// A quarter of a second queued in the server: enough that a late wake-up of
// the library's thread does not starve it; stopping drops the queue, so it
// is not heard after the stop.
constexpr uint32_t kQueueBytes = kBytesPerSecond / 4;
// How long a start waits for the server and the stream.
constexpr double kConnectSeconds = 5.0;

class PulseSoundOutput : public SoundOutputDevice {
public:
    ~PulseSoundOutput() override { Stop(); }

    OSStatus Start(const int16_t* samples, int64_t count) override {
        Stop();
        ResetStretch(samples, count);
        loop = pa_threaded_mainloop_new();
        pa_threaded_mainloop_start(loop);
        pa_threaded_mainloop_lock(loop);
        const OSStatus status = ConnectAndWait();
        pa_threaded_mainloop_unlock(loop);
        if (status != noErr) EndConnection();
        return status;
    }

    // The stream goes at once, with what the server still had queued.
    void Stop() override {
        if (!loop) return;
        processedAtStop = ProcessedMicroseconds();
        EndConnection();
    }

    int64_t ProcessedMicroseconds() const override {
        if (!loop) return processedAtStop;
        pa_threaded_mainloop_lock(loop);
        pa_usec_t time = 0;
        if (stream && phase != Phase::Connecting && pa_stream_get_time(stream, &time) < 0) time = 0;
        pa_threaded_mainloop_unlock(loop);
        return std::min<int64_t>(int64_t(time), durationMicroseconds);
    }

    bool HasFinished() const override { return !loop || Current() != Phase::Playing; }
    bool HasFailed() const override { return loop && Current() == Phase::Failed; }
    QString LastError() const override {
        if (!loop) return QString::fromStdString(reason);
        pa_threaded_mainloop_lock(loop);
        const QString why = QString::fromStdString(reason);
        pa_threaded_mainloop_unlock(loop);
        return why;
    }
    void SelectOutput(const QByteArray& deviceId) override { selected = deviceId.toStdString(); }
    QByteArray SelectedOutput() const override { return QByteArray::fromStdString(selected); }

private:
    enum class Phase { Connecting, Playing, Drained, Failed };

    void ResetStretch(const int16_t* samples, int64_t count) {
        bytes = reinterpret_cast<const char*>(samples);
        total = std::size_t(count) * 2;
        written = 0;
        durationMicroseconds = count * 1000000 / kRate;
        processedAtStop = 0;
        draining = false;
        sinkKnown = false;
        sinkName.clear();
        reason.clear();
        phase = Phase::Connecting;
    }

    Phase Current() const {
        pa_threaded_mainloop_lock(loop);
        const Phase now = phase;
        pa_threaded_mainloop_unlock(loop);
        return now;
    }

    // With the loop locked: connects to the server and opens the stream on
    // the chosen output, or the default one when that is not there.
    OSStatus ConnectAndWait() {
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "TarvolinLive");
        pa_context_set_state_callback(context, OnContextState, this);
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            return Fail(kSoundOutputOpenErr, "no sound server is running");
        }
        if (!WaitWhile([this] { return phase == Phase::Connecting && !sinkKnown; })) {
            return Fail(kSoundOutputOpenErr, "the sound server did not answer");
        }
        if (phase == Phase::Failed) return Fail(kSoundOutputOpenErr, "no sound server is running");
        OpenStream();
        if (!WaitWhile([this] { return phase == Phase::Connecting; }) || phase == Phase::Failed) {
            return Fail(kSoundOutputStartErr, "the sound output did not start");
        }
        return noErr;
    }

    // Waits on the library's thread until done says no more, or the time to
    // connect has passed; false when it passed.
    template <typename Condition>
    bool WaitWhile(Condition waiting) {
        const double deadline = SteadySeconds() + kConnectSeconds;
        timeval when;
        pa_gettimeofday(&when);
        pa_timeval_add(&when, pa_usec_t(kConnectSeconds * 1e6));
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
        pa_time_event* wake = api->time_new(api, &when, OnWake, this);
        while (waiting() && SteadySeconds() < deadline) pa_threaded_mainloop_wait(loop);
        api->time_free(wake);
        return !waiting();
    }

    static void OnWake(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
        pa_threaded_mainloop_signal(static_cast<PulseSoundOutput*>(self)->loop, 0);
    }

    static void OnContextState(pa_context* context, void* data) {
        auto* self = static_cast<PulseSoundOutput*>(data);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            self->LookForSink();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            self->Lose("the sound server went away");
            break;
        default:
            break;
        }
    }

    // The chosen output may have gone since it was chosen; then the
    // server's default plays.
    void LookForSink() {
        if (selected.empty()) return SinkKnown();
        pa_operation_unref(pa_context_get_sink_info_by_name(context, selected.c_str(), OnSinkInfo, this));
    }

    static void OnSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* data) {
        auto* self = static_cast<PulseSoundOutput*>(data);
        if (info) self->sinkName = info->name;
        if (eol) self->SinkKnown();
    }

    void SinkKnown() {
        sinkKnown = true;
        pa_threaded_mainloop_signal(loop, 0);
    }

    void OpenStream() {
        const pa_sample_spec spec{PA_SAMPLE_S16NE, kRate, 1};
        stream = pa_stream_new(context, "Playback", &spec, nullptr);
        pa_stream_set_state_callback(stream, OnStreamState, this);
        pa_stream_set_write_callback(stream, OnWritable, this);
        pa_buffer_attr attributes;
        attributes.maxlength = uint32_t(-1);
        attributes.tlength = kQueueBytes;
        attributes.prebuf = uint32_t(-1);
        attributes.minreq = uint32_t(-1);
        attributes.fragsize = uint32_t(-1);
        const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                             PA_STREAM_ADJUST_LATENCY);
        const char* sink = sinkName.empty() ? nullptr : sinkName.c_str();
        if (pa_stream_connect_playback(stream, sink, &attributes, flags, nullptr, nullptr) < 0) {
            Lose("the sound output refused the stream");
        }
    }

    static void OnStreamState(pa_stream* stream, void* data) {
        auto* self = static_cast<PulseSoundOutput*>(data);
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            if (self->phase == Phase::Connecting) self->phase = Phase::Playing;
            pa_threaded_mainloop_signal(self->loop, 0);
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            self->Lose("the sound output stopped unexpectedly");
            break;
        default:
            break;
        }
    }

    // Hands the server as much of the stretch as it asks for; once all of
    // it is there, the stream is drained, and the stretch counts as played
    // only when the server says the last of it was.
    static void OnWritable(pa_stream* stream, std::size_t asked, void* data) {
        auto* self = static_cast<PulseSoundOutput*>(data);
        const std::size_t piece = std::min(asked, self->total - self->written);
        if (piece > 0) {
            pa_stream_write(stream, self->bytes + self->written, piece, nullptr, 0, PA_SEEK_RELATIVE);
            self->written += piece;
        }
        if (self->written == self->total && !self->draining) {
            // A stretch shorter than the server's start threshold would
            // otherwise wait there for sound that never comes.
            self->draining = true;
            pa_operation_unref(pa_stream_trigger(stream, nullptr, nullptr));
            pa_operation_unref(pa_stream_drain(stream, OnDrained, self));
        }
    }

    // A drain that did not succeed means the stream went, which its state
    // tells; either way nothing more will be played.
    static void OnDrained(pa_stream*, int, void* data) {
        auto* self = static_cast<PulseSoundOutput*>(data);
        if (self->phase == Phase::Playing) self->phase = Phase::Drained;
    }

    // A loss while connecting is told by the start, which knows what it
    // was waiting for.
    void Lose(const char* why) {
        if (phase == Phase::Playing) reason = why;
        if (phase == Phase::Connecting || phase == Phase::Playing) phase = Phase::Failed;
        pa_threaded_mainloop_signal(loop, 0);
    }

    OSStatus Fail(OSStatus status, const char* why) {
        if (reason.empty()) reason = why;
        phase = Phase::Failed;
        return status;
    }

    void EndConnection() {
        pa_threaded_mainloop_lock(loop);
        if (stream) {
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        stream = nullptr;
        context = nullptr;
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
    }

    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    const char* bytes = nullptr;
    std::size_t total = 0;
    std::size_t written = 0;
    int64_t durationMicroseconds = 0;
    int64_t processedAtStop = 0;
    bool draining = false;
    bool sinkKnown = false;
    Phase phase = Phase::Connecting;
    std::string reason;
    std::string selected;
    std::string sinkName;
};

}  // namespace

std::unique_ptr<SoundOutputDevice> CreatePulseSoundOutput() { return std::make_unique<PulseSoundOutput>(); }
