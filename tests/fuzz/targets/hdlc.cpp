// The byte stream of a data call into an HDLC link, which has payloads of its own to send. Each step begins with an
// `Action`.

#include <memory>

#include "datalink/hdlc/deframer.h"
#include "datalink/hdlc/hdlc_channel.h"
#include "fuzz/harness/script.h"
#include "fuzz/harness/target.h"
#include "support/stepped_time.h"

namespace {

using namespace std::chrono_literals;

enum class Action {
    Receive,  ///< the bytes
    Repeat,   ///< count, and the bytes to receive that often
    Send,     ///< count, and the payload to send that often
    Wait,     ///< cycles, tenths of a second for each
    Reopen,
    Retire,  ///< The next payload makes the listener end the link, under the feet of its caller.
    Count
};

/// Whatever comes in, each write of the link is one whole frame with a true FCS.
class CheckingPacketizer : public CPacketizer {
    int Send(std::span<const std::uint8_t> bytes) override {
        int sound = 0;
        Deframer{[&sound](const CHdlcFrame& frame) { sound += frame.VerifyCRC(); }}.Feed(bytes);
        FC_CHECK(sound == 1 && bytes.size() <= CHdlcFrame::kMaxImageSize);
        return static_cast<int>(bytes.size());
    }
};

class Channel : public CHdlcChannel {
    using CHdlcChannel::CHdlcChannel;
    std::unique_ptr<CPacketizer> CreatePacketizer() override { return std::make_unique<CheckingPacketizer>(); }
};

struct Listener : LinkListener {
    void OnConnected() override { up = true; }
    void OnDisconnected() override {
        FC_CHECK(up);
        up = false;
    }
    void OnConnectionTimeout() override {}
    void OnKeepAliveMissed() override {}
    void OnKeepAliveRecovered() override {}
    void OnReset() override {}
    void OnReceive(std::span<const std::uint8_t> payload) override {
        FC_CHECK(up && payload.size() < CHdlcFrame::kMaxImageSize);
        if (toRetire) toRetire->PrepareDestruction();
    }

    bool up = false;
    Channel* toRetire = nullptr;
};

void Fuzz(ByteSpan input) {
    SteppedScheduler time;
    const auto listener = std::make_shared<Listener>();
    Channel channel{listener};
    FC_CHECK(channel.Create() && channel.Open("", ""));
    channel.SetKeepAliveTime(4s);
    channel.SetNetworkTimeout(20s);

    Budget repeats{1500};
    for (const auto& step : SplitSteps(input)) {
        ByteReader in{step};
        const auto action = Choose<Action>(in);
        if (action == Action::Receive) {
            channel.OnReceivedData(in.Rest());
        } else if (action == Action::Reopen) {
            channel.Close();
            channel.Open("", "");
        } else if (action == Action::Retire) {
            listener->toRetire = &channel;
        } else {
            std::size_t count = repeats.Take(in.U8());
            const auto bytes = in.Rest();
            for (; count > 0 && repeats.Take(bytes.size() / 64 + 1) > 0; --count) {
                if (action == Action::Repeat) channel.OnReceivedData(bytes);
                if (action == Action::Send) channel.Send(bytes);
                if (action != Action::Wait) continue;
                time.clock.Advance(ByteReader{bytes}.U8() * 100ms);
                time.Step();
            }
        }
        time.Step(2);
    }
}

const FuzzTarget target{"hdlc", Fuzz};

}  // namespace
