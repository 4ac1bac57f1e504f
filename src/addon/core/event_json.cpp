// Hosts rely on these texts as they are, uneven spacing included.

#include "addon/core/event_json.h"

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "addon/core/json_text.h"
#include "audio/audio_library.h"
#include "client/events/client_events.h"
#include "controller/controller_events.h"
#include "foundation/logging/log_throttle.h"

namespace {

// An event of this number reaches the default case of EventText and is dropped there without a log
// line.
constexpr int kUnusedSilentType = 18;

/// A matrix or server decides how often an event comes.
LogThrottlesByKind<32> unsupportedLines;

/// `pattern` with each '%' replaced by the next value.
std::string Fill(std::string_view pattern, std::initializer_list<std::string> values) {
    // Only the pattern is searched for '%', never the values put in, so a conference called 50%
    // comes through whole. A '%' left over when the values run out is copied as it is.
    std::string text;
    const auto* value = values.begin();
    for (const char c : pattern) {
        if (c == '%' && value != values.end()) {
            text += *value++;
        } else {
            text += c;
        }
    }
    return text;
}

// Narrows to 32 bits and prints them as signed, so a key with its top bit set comes out negative:
// 0xFFFFFFFF gives -1.
std::string Signed(auto value) {
    return std::to_string(static_cast<std::int32_t>(value));
}

// The same 32 bits read as unsigned: -1 gives 4294967295.
std::string Unsigned(auto value) {
    return std::to_string(static_cast<std::uint32_t>(value));
}

std::string Boolean(bool value) {
    return value ? "true" : "false";
}

std::string Text(const ICPresenceServerOnLine& e) {
    // The address is put between quotes and reaches the host as a JSON string, while the server's
    // number is a JSON number.
    return Fill(R"({ "event": "OnLine","server":%,"ivp":"%"})",
                {Unsigned(e.serverId), std::to_string(e.serverAddress)});
}

std::string Text(const ICDataConnectionStatus& e) {
    return Fill(R"({ "event": "DataReady","isReady":%,"disconnectReason":%})",
                {Boolean(e.ready), Signed(e.disconnectReason)});
}

std::string Text(const ICNewConferenceItem& e) {
    // JsonQuoted brings its own quotes, so the pattern has none around the name. Adding them would
    // break the JSON.
    return Fill(R"({ "event":"Conference","name":%,"cid":%})", {JsonQuoted(e.name), Unsigned(e.conferenceId)});
}

std::string Text(const ICConfStatusUpdate& e) {
    return Fill(R"({ "event": "ConfStatusUpdate", "cid": %, "perm": %})",
                {Unsigned(e.conferenceId), Unsigned(e.status)});
}

// For example, fullKey 0x02030107 has region 2 in its top byte. The shift and mask give 0x020000,
// the 03 below the region is dropped, and 0x0107 is rounded down to 0x0104, so gKey is 0x020104,
// printed as 131332.
std::string Text(const IClientMdxTextEvent& e) {
    // The region moves down into the page's place, and a label belongs to a group of four key numbers.
    const std::uint32_t globalKey = ((e.fullKey >> 8) & 0xFF0000) | (e.fullKey & 0xFFFC);
    return Fill(R"({ "event":"MdxText","gKey":%,"text":%})", {Signed(globalKey), JsonQuoted(e.text)});
}

// Region 2 with key 5 gives 0x020005, and clearing the lowest bit makes it 0x020004, printed as
// 131076. Key 4 gives the same number.
std::string Text(const IClientMdxIndicatorEvent& e) {
    // Both buttons of a pair go by the key of the first.
    const std::uint32_t globalKey = ((e.region << 16) + e.key) & ~1U;
    return Fill(R"({ "event":"MdxIndicator","gKey":%,"ind":%,"value":%,"rate":%})",
                {Signed(globalKey), Signed(e.indicator), Signed(e.value), Signed(e.flashRate)});
}

std::string Text(const IClientMdxCallEvent& e) {
    return Fill(R"({ "event":"MdxCall","called":%})", {Boolean(e.called)});
}

std::string Text(const IClientMdxAuthticationFailed& e) {
    return Fill(R"({ "event":"MdxAuthenticationFailed","error":%,"retry":%})", {Signed(e.reason), Signed(e.retry)});
}

std::string Text(const IClientSessionDisconnectionRequestEvent& e) {
    return Fill(R"({"event":"SessionDisconnectionRequest","reason":%})", {JsonQuoted(e.reason)});
}

std::string Text(const IClientMatrixVersionRequestEvent& e) {
    return Fill(
        R"({"event":"MatrixVersionRequest","mMajor":%,"mMinor":%,"mRevision":%,"mSystemMajor":%,"mSystemMinor":%})",
        {Unsigned(e.rackMajor), Unsigned(e.rackMinor), Unsigned(e.revision), Unsigned(e.systemMajor),
         Unsigned(e.systemMinor)});
}

std::string Text(const ICCtrlEvMdxReady&) {
    return R"({ "event":"KSPanelReady"})";
}

std::string Text(const ICKeysetUpdate& e) {
    return Fill(R"({ "event":"KSUpdate","gKey":%,"keyType0":%,"keyType1":%,"keyType2":%,"keyType3":%,"text":%})",
                {Signed(e.globalKey), Signed(e.keyTypes[0]), Signed(e.keyTypes[1]), Signed(e.keyTypes[2]),
                 Signed(e.keyTypes[3]), JsonQuoted(e.label)});
}

std::string Text(const ICKSIndicatorUpdate& e) {
    return Fill(R"({ "event":"KSIndicator","gKey":%,"ind":%})", {Signed(e.globalKey), Signed(e.indicator)});
}

std::string Text(const ICKSReplyUpdate& e) {
    return Fill(R"({ "event":"KSReply","gTopKey":%,"topState":%,"leftState":%,"rightState":%})",
                {Unsigned(e.topKey), Signed(e.topState), Signed(e.leftState), Signed(e.rightState)});
}

/// Throws std::bad_cast when the event is not what its type says.
template <class Event>
std::string TextOf(const IClientEvent& event) {
    // The cast checks the event's real class, so one with a wrong type number is logged and
    // dropped in nodeICC_Callback instead of being read as something else.
    return Text(dynamic_cast<const Event&>(event));
}

// A second choice, by subType, for the events that share the External type. An unknown subType
// gives empty text and, unlike an unknown type, no log line.
std::string ControllerEventText(const ICCtrlEvExternal& event) {
    switch (event.subType) {
        case ICCtrlEvMdxReady::kSubType:
            // The one case that does more than make text. The volume is set before the text is
            // made and queued, so it is set even if the queue then turns the event away.
            audiolib_set_volume(1);
            return TextOf<ICCtrlEvMdxReady>(event);
        case ICKeysetUpdate::kSubType:
            return TextOf<ICKeysetUpdate>(event);
        case ICKSIndicatorUpdate::kSubType:
            return TextOf<ICKSIndicatorUpdate>(event);
        case ICKSReplyUpdate::kSubType:
            return TextOf<ICKSReplyUpdate>(event);
        default:
            return {};
    }
}

/// Empty for an event that the host is not told of.
std::string EventText(const IClientEvent& event) {
    using enum ClientEventType;
    switch (event.type) {
        case PresenceServerOnLine:
            return TextOf<ICPresenceServerOnLine>(event);
        case DataConnectionStatus:
            return TextOf<ICDataConnectionStatus>(event);
        case NewConferenceItem:
            return TextOf<ICNewConferenceItem>(event);
        case ConfStatusUpdate:
            return TextOf<ICConfStatusUpdate>(event);
        case MdxText:
            return TextOf<IClientMdxTextEvent>(event);
        case MdxIndicator:
            return TextOf<IClientMdxIndicatorEvent>(event);
        case MdxCall:
            return TextOf<IClientMdxCallEvent>(event);
        case MdxAuthenticationFailed:
            return TextOf<IClientMdxAuthticationFailed>(event);
        case SessionDisconnectionRequest:
            return TextOf<IClientSessionDisconnectionRequestEvent>(event);
        case MatrixVersionRequest:
            return TextOf<IClientMatrixVersionRequestEvent>(event);
        case External:
            // The event has to be cast to the controller's base class first, because subType is
            // read from there.
            return ControllerEventText(dynamic_cast<const ICCtrlEvExternal&>(event));
        // Named here so that they stay silent: in the default case each would be logged as
        // unsupported.
        case OnAuthenticate:
        case MdxAudioMute:
            return {};
        default:
            // The throttle is picked by the type's number, so that a frequent unsupported event
            // need not hide the log lines of another type.
            if (const int type = static_cast<int>(event.type); type != kUnusedSilentType) {
                FC_LOG_THROTTLED(unsupportedLines[type], 4, "General",
                                 "nodeICC_Callback - Unsupported event received: " << type);
            }
            return {};
    }
}

}  // namespace

// Turns an event into text and queues it with its type number for the host. No exception leaves
// this function: an event that fails is logged and lost, and the caller is not told.
void nodeICC_Callback(EventQueue& queue, const IClientEvent& event) {
    try {
        std::string text = EventText(event);
        // Empty text means that the host is not to be told, so it is tested first and Push is not
        // called. When Push refuses, the event is dropped and not tried again.
        if (!text.empty() && !queue.Push({static_cast<int>(event.type), std::move(text)})) {
            // While the host is behind, every event that a matrix or server causes is lost here.
            static LogThrottle lostEvents;
            FC_LOG_THROTTLED(lostEvents, 2, "General",
                             "nodeICC_Callback() The queue is full of events. Cannot add new event !");
        }
    } catch (const std::exception& error) {
        FC_LOG(2, "General", "nodeICC_Callback Failure Reason: " << error.what());
    } catch (...) {
        // Catches what does not derive from std::exception and so has no reason to print.
        FC_LOG(2, "General", "nodeICC_Callback failed");
    }
}
