#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/clock.h"
#include "ivp/call/description.h"
#include "ivp/frame_cipher.h"
#include "ivp/frame_list.h"
#include "ivp/full_frame.h"
#include "ivp/transport/peer_address.h"

class CallListener;
class IVPProcessorAction;
struct IvpEndpoint;

inline constexpr char kCallLogModule[] = "IVPproc";

enum class CallState : std::uint8_t {
    IDLE = 0,        ///< No call yet, or its NEW was refused.
    HANGING_UP = 1,  ///< HANGUP is sent and not yet acknowledged.
    TERMINATING = 2,
    SETTING_UP = 3,
    ACCEPTED = 5,  ///< Outgoing: ACCEPT has come.
    OFFERED = 6,   ///< Incoming: ACCEPT and RINGING are sent.
    RINGING = 7,
    ANSWERING = 8,  ///< Incoming: ANSWER is sent.
    ESTABLISHED = 10,
};

/// What any thread may ask about a call.
struct CallDetails : CallDescription {
    std::string error_string;
    /// Of the host that an outgoing call was given, in network byte order; 0 when that was no dotted address.
    std::uint32_t remoteIPV4Addr = 0;
    std::uint16_t remoteIPPort = 0;  ///< 0 on an incoming call.
};

/// One call. Its action runs it and ends its stay in the call table; others may hold the record for longer, and can
/// then still read it.
///
/// Constants, atomics and `Get` are for any thread; the rest belongs to the IVP thread.
struct ivp_processor_ : std::enable_shared_from_this<ivp_processor_> {
    ivp_processor_(std::shared_ptr<IvpEndpoint> owner, std::uint16_t callNumber)
        : endpoint(std::move(owner)), localCallNumber(callNumber) {}

    /// One of the details, as in `call.Get(&CallDetails::username)`.
    template <class Value, class Owner>
    Value Get(Value Owner::*field) const {
        const std::lock_guard lock{mutex};
        return details.*field;
    }

    /// Runs `change` on the details.
    template <class Change>
    void Edit(Change change) {
        const std::lock_guard lock{mutex};
        change(details);
    }

    bool IsMatrix() const { return proc_type == ProcessorType::Matrix; }
    bool IsEnding() const { return state == CallState::HANGING_UP || state == CallState::TERMINATING || finished; }

    const std::shared_ptr<IvpEndpoint> endpoint;
    const std::uint16_t localCallNumber;
    std::atomic<std::uint16_t> remoteCallNumber{0};
    std::atomic<ConnectionToken> token{0};
    std::atomic<ProcessorType> proc_type{ProcessorType::Ordinary};
    std::atomic<std::uint8_t> network_quality{0};
    std::atomic<int> error{CallEndReason_None};
    std::atomic<bool> encrypted{false};
    /// The layer above has let go: the action may end once the call is over.
    std::atomic<bool> ap_terminating{false};
    /// False once the call has left the table. Its number may then be another call's, so it sends nothing more.
    std::atomic<bool> linked{true};
    std::atomic<CallListener*> listener{nullptr};

    /// Guards the next two against other threads; the IVP thread reads them without it. Nothing is locked inside it.
    mutable std::mutex mutex;
    CallDetails details;
    IVPProcessorAction* action = nullptr;

    CallState state = CallState::IDLE;
    bool finished = false;   ///< Its action has ended and will not run it again.
    bool exhausted = false;  ///< A frame ran out of retransmissions; later ones are sent once.
    std::uint8_t oseq = 1;
    std::uint8_t iseq = 1;
    std::optional<std::uint32_t> lastTimestamp;
    std::optional<SteadyClock::time_point> noAnswerDeadline;
    ivp_frame_list_ rxQueue;

    bool authenticated = false;
    ivp_frame_list_ parkedFrames;
    std::optional<SteadyClock::time_point> parkDeadline;
    std::string parkedKey;  ///< The key that deciphered a frame which was parked all the same.
    std::unique_ptr<FrameCipher> cipher;

    // Settled before the call's audio starts, then used by the one thread that sends its media.
    PeerAddress remoteAddress;
    std::unique_ptr<FrameCipher> mediaCipher;
    bool mediaSendFailing = false;
};

/// A call in the slot of `callNumber`, or of the next free number for 0. Null when that slot is taken or none is free.
std::shared_ptr<ivp_processor_> new_ivp_processor(const std::shared_ptr<IvpEndpoint>& endpoint,
                                                  std::uint16_t callNumber);

/// Takes the call out of the table, which frees its number and its token, and releases all its frames.
void destroy_ivp_processor(ivp_processor_& call);

/// Asks the scheduler to remove the call's action. False when it has none.
bool init_destroy_ivp_processor(ivp_processor_& call);

/// Has the call run in the next cycle. Any thread.
void ivp_processor_wake(ivp_processor_& call);

/// The wall clock in ms, but always later than the call's last: acknowledgements name a frame by it.
std::uint32_t ivp_process_get_timestamp(ivp_processor_& call);

/// A reliable frame with the call's next header.
FramePtr new_ivp_protocol_frame(ivp_processor_& call, FrameKind kind);

/// Enciphers a full frame if the call is encrypted, and queues it. False when it is lost instead.
bool ivp_processor_transmit_protocol(ivp_processor_& call, FramePtr frame);

/// Queues a reliable frame without elements.
bool ivp_process_send_protocol_message(ivp_processor_& call, FrameKind kind);

bool ivp_process_send_reply_frame(ivp_processor_& call, FrameKind kind, const FullFrameHeader& received, bool reliable);
bool ivp_process_send_ack_frame(ivp_processor_& call, const FullFrameHeader& received);
