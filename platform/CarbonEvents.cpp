/*
 * Delivers events through chains of handlers. A send first collects the matching handlers of the
 * target and its parents into a HandlerCall, then runs them until one returns something other than
 * eventNotHandledErr. A handler can run the rest of the chain itself through CallNextEventHandler,
 * which moves the same position forward. A quit is remembered in a flag besides being passed to
 * Qt, because Qt's exit has no effect while no loop is running.
 */
#include "CarbonEvents.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstring>

// Lives on the stack of the send, so a handler must not keep its call reference after returning.
struct HandlerCall {
    std::vector<std::pair<HandlerEntry*, EventTargetRef>> chain;  // null entry: a standard handler
    std::size_t next = 0;
};

namespace {

bool gQuitRequested = false;

bool Matches(const HandlerEntry& entry, EventRef event) {
    return std::any_of(entry.types.begin(), entry.types.end(), [event](const EventTypeSpec& t) {
        return t.eventClass == event->eventClass && t.eventKind == event->kind;
    });
}

// Runs the chain from call->next until a handler handles the event.
OSStatus RunChain(HandlerCall* call, EventRef event) {
    while (call->next < call->chain.size()) {
        // The position advances before the handler runs, so a nested CallNextEventHandler starts
        // at the following entry. With three handlers, if the first calls on and the other two
        // decline, next is 3, and nothing runs twice when the first declines too.
        auto [entry, target] = call->chain[call->next++];
        const OSStatus result =
            entry ? entry->proc(call, event, entry->userData) : target->standardHandler(target, event);
        if (result != eventNotHandledErr) return result;
    }
    return eventNotHandledErr;
}

}  // namespace

EventTarget::~EventTarget() {
    // The target owns its entries, so handler references end with it.
    for (HandlerEntry* entry : handlers) delete entry;
}

EventTargetRef GetApplicationEventTarget() {
    static EventTarget application(nullptr);
    return &application;
}

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, UInt32 numTypes,
                             const EventTypeSpec* types, void* userData, EventHandlerRef* outRef) {
    if (!target || !handler) return paramErr;
    // The type list is copied; the caller's array need not outlive this call.
    auto* entry = new HandlerEntry{handler, std::vector<EventTypeSpec>(types, types + numTypes), userData, target};
    target->handlers.push_back(entry);
    if (outRef) *outRef = entry;
    return noErr;
}

OSStatus InstallApplicationEventHandler(EventHandlerUPP handler, UInt32 numTypes, const EventTypeSpec* types,
                                        void* userData, EventHandlerRef* outRef) {
    return InstallEventHandler(GetApplicationEventTarget(), handler, numTypes, types, userData, outRef);
}

OSStatus InstallStandardEventHandler(EventTargetRef target) {
    if (!target) return paramErr;
    target->standardInstalled = true;
    return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef handler) {
    auto& list = handler->target->handlers;
    list.erase(std::remove(list.begin(), list.end(), handler), list.end());
    delete handler;
    return noErr;
}

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target) {
    return SendEventToEventTargetWithOptions(event, target, 0);
}

OSStatus SendEventToEventTargetWithOptions(EventRef event, EventTargetRef target, OptionBits options) {
    HandlerCall call;
    for (EventTargetRef t = target; t; t = options & kEventTargetDontPropagate ? nullptr : t->parent) {
        for (auto it = t->handlers.rbegin(); it != t->handlers.rend(); ++it) {
            if (Matches(**it, event)) call.chain.emplace_back(*it, t);
        }
        // The standard handler follows the target's own handlers but precedes the parent's, so an
        // installed handler can override it.
        if (t->standardInstalled && t->standardHandler) call.chain.emplace_back(nullptr, t);
    }
    return RunChain(&call, event);
}

OSStatus CallNextEventHandler(EventHandlerCallRef call, EventRef event) { return RunChain(call, event); }

OSStatus CreateEvent(void*, EventClass eventClass, EventKind kind, EventTime, UInt32, EventRef* outEvent) {
    *outEvent = new OpaqueEventRef{eventClass, kind, {}};
    return noErr;
}

void ReleaseEvent(EventRef event) { delete event; }
EventClass GetEventClass(EventRef event) { return event->eventClass; }
EventKind GetEventKind(EventRef event) { return event->kind; }

OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, UInt32 size,
                           const void* data) {
    const auto* bytes = static_cast<const UInt8*>(data);
    // Setting a name again replaces both its type and its bytes.
    event->params[name] = {type, std::vector<UInt8>(bytes, bytes + size)};
    return noErr;
}

OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType, EventParamType* actualType,
                           UInt32 bufferSize, UInt32* actualSize, void* data) {
    const auto found = event->params.find(name);
    if (found == event->params.end()) return eventParameterNotFoundErr;
    const auto& [type, bytes] = found->second;
    // The copy is cut to the buffer but actualSize reports the full length: 8 stored bytes and a
    // 4-byte buffer copy 4 and report 8.
    const UInt32 size = std::min<UInt32>(bufferSize, UInt32(bytes.size()));
    if (data && size > 0) std::memcpy(data, bytes.data(), size);
    if (actualType) *actualType = type;
    if (actualSize) *actualSize = UInt32(bytes.size());
    return noErr;
}

void RunApplicationEventLoop() {
    if (!gQuitRequested) QCoreApplication::exec();
}

void QuitApplicationEventLoop() {
    // Stays set until ResetApplicationQuitRequest, so later runs of the loop return at once too.
    gQuitRequested = true;
    QCoreApplication::exit(0);
}

bool ApplicationQuitRequested() { return gQuitRequested; }
void ResetApplicationQuitRequest() { gQuitRequested = false; }

void RemoveApplicationEventHandlers() {
    EventTargetRef application = GetApplicationEventTarget();
    for (HandlerEntry* entry : application->handlers) delete entry;
    // The application target is static and outlives this call, so its list must not keep the
    // deleted entries.
    application->handlers.clear();
}
