#include "addon/core/event_queue.h"

#include <utility>

#include "addon/core/json_text.h"
#include "audio/debug_print.h"
#include "client/events/client_event.h"

namespace {

// Client events use these two numbers as well. Hosts go by the text's "event" member.
constexpr int kAudioHandlerErrorType = 9;
constexpr int kZtidUsernameType = 10;

constexpr int kAudioDeviceError = 1;

}  // namespace

bool EventQueue::Push(TICEvents event) {
    const std::lock_guard lock{producerMutex_};
    const std::size_t slot = write_;
    const std::size_t next = (slot + 1) % ring_.size();
    if (next == read_) return false;
    ring_[slot] = std::move(event);
    write_ = next;
    return true;
}

std::optional<TICEvents> EventQueue::Pop() {
    const std::size_t slot = read_;
    if (slot == write_) return std::nullopt;
    TICEvents event = std::move(ring_[slot]);
    read_ = (slot + 1) % ring_.size();
    return event;
}

void EventQueue::ReportAudioError() {
    audioHandlerErrorId_ = kAudioDeviceError;
}

void EventQueue::SetZtidUsername(std::string name) {
    const std::lock_guard lock{usernameMutex_};
    ztidUsername_ = std::move(name);
}

std::string EventQueue::TakeZtidUsername() {
    const std::lock_guard lock{usernameMutex_};
    return std::exchange(ztidUsername_, {});
}

void EventQueue::Drain(const Sink& sink) {
    bool sawDataReady = false;
    while (auto event = Pop()) {
        sawDataReady |= event->type == static_cast<int>(ClientEventType::DataConnectionStatus);
        sink(std::move(*event));
    }

    if (const int code = audioHandlerErrorId_.exchange(0); code != 0) {
        naLog("Error occurs with audio driver !\n");
        sink({kAudioHandlerErrorType, R"({ "event":"AudioHandlerError","code":)" + std::to_string(code) + "}"});
    }

    if (!sawDataReady) return;
    if (const std::string name = TakeZtidUsername(); !name.empty()) {
        naLog("Username received from ZTID: %s \n", name.c_str());
        sink({kZtidUsernameType, R"({"event":"ZTIDUsernameRequest","username":)" + JsonQuoted(name) + "}"});
    }
}
