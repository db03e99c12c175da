// Lists the server's sources or sinks through a short-lived libpulse
// connection; see PulseDevices.h.
#include "PulseDevices.h"

#include <pulse/pulseaudio.h>

namespace {

// A server that does not answer in this time is taken to have no devices.
constexpr pa_usec_t kAnswerMicroseconds = 2'000'000;

// Lives on the stack of ListSoundDevices and reaches each callback as its data pointer. The
// callbacks run inside that function's loop, on the same thread, so no lock is needed; setting
// done ends the loop.
struct Listing {
    SoundDirection direction;
    std::vector<SoundDeviceName> devices;
    bool done = false;
};

void Add(Listing& listing, const char* name, const char* description) {
    listing.devices.push_back({QByteArray(name), QString::fromUtf8(description ? description : name)});
}

void OnSource(pa_context*, const pa_source_info* info, int last, void* data) {
    auto& listing = *static_cast<Listing*>(data);
    // libpulse calls once per source, then once more with last nonzero, for the end of the list or
    // an error; info holds no entry in that call.
    if (last) listing.done = true;
    else if (info) Add(listing, info->name, info->description);
}

void OnSink(pa_context*, const pa_sink_info* info, int last, void* data) {
    auto& listing = *static_cast<Listing*>(data);
    if (last) listing.done = true;
    else if (info) Add(listing, info->name, info->description);
}

void OnState(pa_context* context, void* data) {
    auto& listing = *static_cast<Listing*>(data);
    switch (pa_context_get_state(context)) {
    // The server can be queried only once the context is ready, so the request starts here.
    case PA_CONTEXT_READY: {
        pa_operation* op = listing.direction == SoundDirection::kInput
                               ? pa_context_get_source_info_list(context, OnSource, &listing)
                               : pa_context_get_sink_info_list(context, OnSink, &listing);
        // This drops our reference only; the request runs on and its callbacks still come. Without
        // an operation none would come, so the listing ends at once.
        if (op) pa_operation_unref(op);
        else listing.done = true;
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        listing.done = true;
        break;
    default:
        break;
    }
}

// Devices that arrived before the time ran out are still returned.
void OnTimeOut(pa_mainloop_api*, pa_time_event*, const timeval*, void* data) { static_cast<Listing*>(data)->done = true; }

}  // namespace

std::vector<SoundDeviceName> ListSoundDevices(SoundDirection direction) {
    Listing listing{direction, {}, false};
    pa_mainloop* loop = pa_mainloop_new();
    pa_mainloop_api* api = pa_mainloop_get_api(loop);
    pa_context* context = pa_context_new(api, "TarvolinLive");
    timeval until;
    pa_gettimeofday(&until);
    pa_timeval_add(&until, kAnswerMicroseconds);
    pa_time_event* timeOut = api->time_new(api, &until, OnTimeOut, &listing);
    pa_context_set_state_callback(context, OnState, &listing);
    // NOAUTOSPAWN keeps a mere listing from starting a server.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) listing.done = true;
    // Each pass blocks until something happens; the timer guarantees a wake-up when the server
    // stays silent.
    while (!listing.done && pa_mainloop_iterate(loop, 1, nullptr) >= 0) {
    }
    api->time_free(timeOut);
    // Disconnecting changes the context's state, which would otherwise call OnState again. The
    // loop is freed last because the timer and the context use it.
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
    return listing.devices;
}
