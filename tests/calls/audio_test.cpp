// Audio through whole calls: capture, the network and playback.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <future>
#include <numbers>
#include <sstream>
#include <thread>

#include "calls/audio_processor_action.h"
#include "calls/support/loopback.h"
#include "ivp/frame_pool.h"
#include "media/codecs/codec_table.h"
#include "media/driver/audio_driver.h"
#include "media/media_processor.h"
#include "support/allocation_counter.h"
#include "support/wait.h"

using namespace std::chrono_literals;

namespace {

using Samples = std::vector<std::int16_t>;
using Direction = IVPConnection::Direction;

// The devices exchange 48 kHz samples whatever rate the codec uses, so 5 ms is 240 samples and 8
// ms is 384.
constexpr int kSamplesPerMs = 48;
// This leaves headroom below the 16-bit limit of 32767: even the doubled level in the gain test
// peaks near 16000.
constexpr double kAmplitude = 8000;

double Phase(double hertz, std::size_t sample) {
    // The phase depends only on the sample index, so separately made blocks join without a jump.
    // At 400 Hz a period is 120 samples.
    return 2 * std::numbers::pi * hertz * static_cast<double>(sample) / (kSamplesPerMs * 1000);
}

/// A cosine, so that the very first sample is not 0. Silence for 0 Hz.
FramePtr ToneBlock(double hertz, std::size_t start, std::size_t count) {
    auto block = new_ivp_frame();
    // The size is in bytes, two for each sample: 240 samples need 480.
    block->SetMediaSize(2 * count);
    for (auto& sample : block->Samples()) {
        sample = hertz == 0 ? 0 : static_cast<std::int16_t>(kAmplitude * std::cos(Phase(hertz, start++)));
    }
    return block;
}

/// The amplitude at one frequency in the last 200 ms, as a part of that sent. It is measured 20 ms at a time, because
/// a speech codec does not keep the phase.
double Level(const Samples& heard, double hertz) {
    // A window is 960 samples, which holds 8 whole periods of 400 Hz and 13 of 650 Hz. Whole
    // periods make the two tones cancel out in each other's measurement, so a new test frequency
    // should be a multiple of 50 Hz.
    constexpr std::size_t kWindow = 20 * kSamplesPerMs;
    constexpr std::size_t kWindows = 10;
    double total = 0;
    // Ten windows need 9600 samples. With fewer, the unsigned subtraction wraps past the end, no
    // window is measured and the level comes out as 0.
    for (auto start = heard.size() - kWindows * kWindow; start < heard.size(); start += kWindow) {
        std::complex<double> sum;
        // Correlating a cosine of amplitude A with a rotating unit vector over N samples gives a
        // sum of magnitude A * N / 2, whatever its phase. Hence the factor of 2 and the division
        // by the window below.
        for (auto i = start; i < start + kWindow; ++i) sum += std::polar(1.0, Phase(hertz, i)) * double(heard[i]);
        total += 2 * std::abs(sum) / kWindow;
    }
    return total / kWindows / kAmplitude;
}

/// The sound device at one end of a call.
struct Device {
    void Tick(int blockMs) {
        const std::size_t count = blockMs * kSamplesPerMs;
        // The number of samples heard so far doubles as the position in the tone sent, so the tone
        // stays continuous as long as reads return full blocks. Negative results from either call
        // fail the test.
        EXPECT_GE(call.WriteMedia(ToneBlock(hertz, heard.size(), count)), 0);
        const auto block = new_ivp_frame();
        EXPECT_GE(call.ReadMedia(*block, 2 * count), 0);
        heard.insert(heard.end(), block->Samples().begin(), block->Samples().end());
    }

    // Only a reference, so the test must keep the connection alive for as long as the device
    // ticks.
    IVPConnection& call;
    double hertz;
    Samples heard{};
};

class Audio : public testing::Test, public LoopbackManagers {
protected:
    /// Runs the devices for `ms`, with a scheduler cycle after each block.
    void Talk(std::initializer_list<Device*> devices, int ms = 480, int blockMs = 5) {
        // All devices tick before time moves, so both ends act at the same instant. A duration
        // that is not a multiple of the block is rounded up to a whole block: 12 ms in 5 ms blocks
        // runs three.
        for (int elapsed = 0; elapsed < ms; elapsed += blockMs) {
            for (auto* device : devices) device->Tick(blockMs);
            time.clock.Advance(std::chrono::milliseconds{blockMs});
            time.scheduler->RunCycle();
        }
    }

    /// Packets of 40 ms, which both 5 ms and 8 ms blocks fill evenly.
    sIVPConnectionParam ParametersFor(const AudioCodec& codec) {
        auto parameters = Parameters();
        parameters.CodecFamily = codec.Family();
        parameters.SamplingRate = codec.Rate();
        // For Opus this is 20 ms at 48 kHz, and two such frames fill the 40 ms packet.
        parameters.FrameTime = 960;
        parameters.CodecConfig.bitRateKbps = 64;
        const std::map<int, int> frames{{kCodecFamilyG722, 8}, {kCodecFamilySpeex, 2}, {kCodecFamilyOpus, 2}};
        // Families that are not in the table get 40 frames to a packet.
        parameters.FramesPerPacket = frames.contains(codec.Family()) ? frames.at(codec.Family()) : 40;
        return parameters;
    }
};

// The first parameter switches encryption on, the second is the device's block length in
// milliseconds.
class EveryCodec : public Audio, public testing::WithParamInterface<std::tuple<bool, int>> {};

TEST_P(EveryCodec, CarriesAToneBothWays) {
    // Pins the size of the table, so that the loop cannot pass by running over an empty or
    // shortened one.
    ASSERT_EQ(ivp_audiocodec_all_codecs().size(), 15U);
    for (const auto& codec : ivp_audiocodec_all_codecs()) {
        SCOPED_TRACE(testing::Message() << "family " << codec.Family() << " at " << codec.Rate() << " Hz");
        auto parameters = ParametersFor(codec);
        parameters.Encrypted = std::get<0>(GetParam());
        const auto call = Connect(parameters);
        Device near{*call.client, 400};
        Device far{*call.server, 650};
        // 640 ms divides evenly into both block lengths, 128 blocks of 5 ms or 80 of 8 ms, and
        // leaves 440 ms for start-up before the part that Level measures.
        Talk({&near, &far}, 640, std::get<1>(GetParam()));

        // Speex models speech and reproduces a pure tone less exactly, so its level may stray
        // further.
        const double tolerance = codec.Family() == kCodecFamilySpeex ? 0.3 : 0.05;
        EXPECT_NEAR(Level(far.heard, near.hertz), 1, tolerance);
        EXPECT_NEAR(Level(near.heard, far.hertz), 1, tolerance);
        // Neither end may hear itself; the client's own tone must be all but absent from what it
        // plays.
        EXPECT_LT(Level(near.heard, near.hertz), 0.05);
        call.client->Hangup("done");
    }
    // The hang-ups need scheduler time to finish. Only after that must every pooled frame have
    // been given back, which makes this a leak check across all codecs.
    time.RunFor(1s);
    EXPECT_EQ(CountFrames().held, 0U);
}

// Gives four runs: clear and encrypted, each with 5 ms and 8 ms blocks.
INSTANTIATE_TEST_SUITE_P(ClearAndEncrypted, EveryCodec, testing::Combine(testing::Bool(), testing::Values(5, 8)));

TEST_F(Audio, AnAnsweredOpusCallEncodesWithSettingsOfItsOwn) {
    const auto call =
        Connect(ParametersFor(*ivp_audio_codec_retrieve(ivp_audio_codec_get_id(48000, kCodecFamilyOpus))));
    // The bit rate asked for by the caller stays with the caller. The answering end encodes with
    // variable bit rate and does not take over the 64.
    EXPECT_EQ(call.client->GetCodecConfig(), (ivpcodecs_codec_config_{{.bitRateKbps = 64}}));
    EXPECT_EQ(call.server->GetCodecConfig(), (ivpcodecs_codec_config_{{.vbr = true}}));
}

TEST_F(Audio, PcmIsBitExactFromTheFirstSample) {
    for (const int blockMs : {5, 8}) {
        auto parameters = Parameters();
        parameters.Encrypted = true;
        // The 8 ms round also covers a protection level of 1, so both settings must leave the
        // samples untouched.
        parameters.ProtectionLevel = blockMs == 8 ? 1 : 0;
        const auto call = Connect(parameters);
        // 437 shares no factor with 48000, so the phase repeats only after a full second. Within
        // these 800 ms a lost, repeated or shifted block would therefore show up as a mismatch.
        Device near{*call.client, 437};
        Device far{*call.server, 0};
        Talk({&near, &far}, 800, blockMs);

        // The tone starts at its peak of 8000, so the first sample that is not 0 must be the
        // tone's sample 0, and the zeros before it are only delay.
        const auto first = std::find_if(far.heard.begin(), far.heard.end(), [](int sample) { return sample != 0; });
        // Requires more than 500 of the 800 ms to be tone, so a long delay cannot leave the loop
        // below with little or nothing to compare.
        ASSERT_GT(far.heard.end() - first, 500 * kSamplesPerMs);
        for (auto sample = first; sample != far.heard.end(); ++sample) {
            ASSERT_EQ(*sample, ToneBlock(near.hertz, sample - first, 1)->Samples()[0]) << sample - first;
        }
    }
}

TEST_F(Audio, AnEncryptedMatrixCallCarriesG722PeerToPeer) {
    // The answering manager is told the type first, so that both ends treat the call as a Matrix
    // call.
    server.incomingType = IVPConnectionType::Matrix;
    auto parameters = Parameters();
    parameters.ConnectionType = IVPConnectionType::Matrix;
    parameters.Encrypted = parameters.ForceP2PAudio = true;
    parameters.CodecFamily = kCodecFamilyG722;
    parameters.SamplingRate = 16000;
    parameters.FramesPerPacket = 8;
    const auto call = Connect(parameters);
    Device near{*call.client, 400};
    Device far{*call.server, 650};
    Talk({&near, &far}, 480, 8);
    EXPECT_NEAR(Level(near.heard, far.hertz), 1, 0.05);
    EXPECT_NEAR(Level(far.heard, near.hertz), 1, 0.05);

    statistics_ statistics;
    ASSERT_TRUE(call.client->RetrieveMediaStatistics(statistics, false));
    // 480 ms in blocks of 8 ms come to 60 packets, one for each block written.
    EXPECT_EQ(statistics.packetsOutgoing, 480U / 8);
    std::ostringstream state;
    call.client->WriteState(state);
    EXPECT_TRUE(state.str().starts_with("to: Mdx\n\nTX Track:"));
}

TEST_F(Audio, AFrameTimeThatGivesNoDurationLeavesTheCallUpAndSilent) {
    auto parameters = Parameters();
    parameters.CodecFamily = kCodecFamilyOpus;
    parameters.FramesPerPacket = 1;
    // Opus has no frame this short: at 48 kHz its smallest is 120 samples.
    parameters.FrameTime = 47;
    const auto call = Connect(parameters);
    // The call must still connect, and the error appears only when audio is written. Asking the
    // server shows that its side is silent too.
    EXPECT_EQ(call.server->WriteMedia(ToneBlock(400, 0, 240)), kMediaNoOutgoingPath);
}

TEST_F(Audio, ControlsReachTheirDirection) {
    const auto call = Connect();
    auto& local = *call.client;
    Device near{local, 400};
    Device far{*call.server, 650};
    // Each check talks for 480 ms and Level looks at the last 200, so a changed control has 280 ms
    // to take effect.
    const auto expectLevels = [&](double heard, double sent) {
        Talk({&near, &far});
        EXPECT_NEAR(Level(near.heard, far.hertz), heard, 0.02);
        EXPECT_NEAR(Level(far.heard, near.hertz), sent, 0.02);
    };
    // A gain and its offset add up in decibels. The input gets -10 + 4 = -6 dB, a factor of about
    // 0.5, and the output 8 - 2 = 6 dB, a factor of about 2.
    local.SetInputGain(-10);
    local.SetInputGainOffset(4);
    local.SetOutputGain(8);
    local.SetOutputGainOffset(-2);
    expectLevels(2, 0.5);
    local.PauseMedia(Direction::Incoming);
    expectLevels(0, 0.5);
    // Pausing both and then resuming one leaves only the outgoing direction paused, which shows
    // that the two are tracked separately.
    local.PauseMedia(Direction::Both);
    local.ResumeMedia(Direction::Incoming);
    expectLevels(2, 0);
    local.ResumeMedia(Direction::Both);

    const Presence::ParticipantKey user{local.GetUserId()};
    // The level heard falls from 2 to 0.5, a quarter, while the level sent stays as it was.
    local.SetVolumeForIncomingUser(user, Presence::ConferenceKey{1}, 2500);
    expectLevels(0.5, 0.5);
    // A negative volume removes the entry instead of muting the user, so looking it up afterwards
    // must fail.
    local.SetVolumeForIncomingUser(user, Presence::ConferenceKey{1}, -1);
    EXPECT_FALSE(ivpmedia_get_volume_and_priority(*local.GetMediaProcessor(), user.id));
}

TEST_F(Audio, VoiceAndSilenceNoticesWaitForTheIvpThreadAndKeepTheirOrder) {
    const auto call = Connect();
    call.client->SetSilenceDetectParameters(500, 800, 10, 40, true, false, false);
    // Drops the events from setting up the call, so that only the notices remain to be compared.
    client.events.clear();
    // The blocks are written on a thread of their own, joined at once, so all the writing is over
    // before the events are checked. Each of the four stretches is 40 blocks of 5 ms, or 200 ms.
    std::jthread{[&] {
        for (const double hertz : {0, 400, 0, 400}) {
            for (int i = 0; i < 40; ++i) call.client->WriteMedia(ToneBlock(hertz, i * 240, 240));
        }
    }}.join();
    // No notice may have been delivered yet, since the scheduler has not run. The two steps that
    // follow deliver them on this thread, in the order in which they arose.
    EXPECT_TRUE(client.events.empty());
    time.Step(2);
    EXPECT_EQ(client.events, (std::vector<std::string>{"silence", "voice", "silence", "voice"}));
}

TEST_F(Audio, ASteadyCallAllocatesNothing) {
    auto parameters = ParametersFor(*ivp_audio_codec_retrieve(ivp_audio_codec_get_id(16000, kCodecFamilyG722)));
    parameters.Encrypted = true;
    parameters.ProtectionLevel = 1;
    const auto call = Connect(parameters);
    Device near{*call.client, 400};
    Device far{*call.server, 650};
    // Room for both runs of 2000 ms, so that the growth of the test's own vectors is not counted
    // as an allocation by the call.
    for (auto* device : {&near, &far}) device->heard.reserve(4000 * kSamplesPerMs);
    Talk({&near, &far}, 2000);
    // Counting starts only after the first run, by when the call has set up what it goes on to
    // reuse.
    const AllocationCounter allocations;
    Talk({&near, &far}, 2000);
    EXPECT_EQ(allocations.Count(), 0U);
    EXPECT_NEAR(Level(near.heard, far.hertz), 1, 0.05);
}

/// A call whose own driver captures a tone in 5 ms blocks and keeps what it plays.
struct DrivenConnection : IVPConnection {
    struct ToneDriver : IVPMediaAudioDriver {
        bool OnOpenAudioPlayback() override { return true; }
        bool OnOpenAudioCapture() override { return true; }
        // In bytes: 240 samples, the same 5 ms that each capture returns.
        int GetWriteFrameSize() const override { return 480; }
        // Counting blocks gives each one its place in the tone, so block 3 starts at sample 720
        // and the tone runs on without a break.
        FramePtr InternalRead() override { return ToneBlock(400, 240 * captured++, 240); }
        bool InternalWrite(FramePtr block) override {
            played.insert(played.end(), block->Samples().begin(), block->Samples().end());
            return true;
        }

        std::size_t captured = 0;
        Samples played;
    };

    struct Action : IVPAudioProcessorAction {
        using IVPAudioProcessorAction::IVPAudioProcessorAction;
        std::unique_ptr<IVPMediaAudioDriver> CreateAudioDriver() override { return std::make_unique<ToneDriver>(); }
    };

    DrivenConnection(IVPManager& manager, IVPProcessorAction& action) : IVPConnection(manager, action) {}

    std::shared_ptr<IVPAudioProcessorAction> CreateAudioProcessorAction(bool ownDriver) override {
        // shared_from_this needs the connection to be owned by a shared_ptr already, which the
        // factory in the test below sees to.
        return std::make_shared<Action>(shared_from_this(), ownDriver, "driven");
    }
    // The cast holds because Action creates nothing but ToneDriver. The pointer is borrowed; the
    // connection does not own the driver through it.
    void OnOpeningAudioDriver(IVPMediaAudioDriver& opening) override { driver = static_cast<ToneDriver*>(&opening); }

    ToneDriver* driver = nullptr;
};

TEST_F(Audio, ACallWithADriverOfItsOwnMovesOrLoopsItsAudio) {
    RecordingManager manager;
    // This manager gets no shared audio drivers, so the audio has to come from the connection's
    // own one.
    ASSERT_TRUE(manager.Initialize(nullptr));
    manager.factory = [&](IVPProcessorAction& action) {
        auto connection = std::make_shared<DrivenConnection>(manager, action);
        manager.AddConnection(connection);
        return connection;
    };
    // The cast relies on the factory above, which makes every connection of this manager a
    // DrivenConnection.
    const auto call = std::static_pointer_cast<DrivenConnection>(manager.ContactRemoteIVP(Parameters(), 0));
    ASSERT_TRUE(time.RunUntil([&] { return server.events.size() == 2; }));
    const auto remote = server.newestCall.lock();
    Device far{*remote, 650};

    // Only the far end needs a Device. The near end's driver is served as Talk advances the clock
    // and runs the scheduler.
    Talk({&far});
    EXPECT_NEAR(Level(call->driver->played, 650), 1, 0.05);
    EXPECT_NEAR(Level(far.heard, 400), 1, 0.05);
    // With both directions looped, each end gets its own tone back: the driver plays 400 Hz and
    // the far end hears 650 Hz, the reverse of the checks above.
    call->SetLoopback(IVPConnection::LoopbackState::Both);
    Talk({&far});
    EXPECT_NEAR(Level(call->driver->played, 400), 1, 0.05);
    EXPECT_NEAR(Level(far.heard, 650), 1, 0.05);
    call->Hangup("bye");
    EXPECT_FALSE(call->driver->IsOpen());
}

/// Runs `work` on the IVP thread and waits for its result.
template <class Work>
auto OnIvpThread(Work work) {
    // A packaged_task cannot be copied, so a shared pointer makes the lambda that holds it
    // copyable. Waiting on the future also passes on an exception thrown by the work. The
    // scheduler must be running on another thread, or the wait would never end.
    const auto task = std::make_shared<std::packaged_task<decltype(work())()>>(work);
    auto result = task->get_future();
    RunOnceOnScheduler("test", [task] { (*task)(); });
    return result.get();
}

// In real time and on real threads, for the sanitizers to judge.
TEST(AudioThreads, CaptureMixControlsPauseAndHangUpRunTogether) {
    // Declared first and so destroyed last, after the thread and the managers that use the
    // scheduler.
    const ScopedSingleton<FCScheduler> scheduler;
    IVPMediaAudioDriverManager clientAudio;
    IVPMediaAudioDriverManager serverAudio;
    IVPManager client;
    IVPManager server;
    server.SetDefaultDecryptionKey(kTestKey);
    ASSERT_TRUE(client.Initialize(&clientAudio) && server.Initialize(&serverAudio));
    FCScheduler::Instance()->SetSchedulerIntervalInMs(1);
    const std::jthread ivpThread{[&](const std::stop_token& stop) {
        // When the jthread is destroyed it requests a stop, which ends the scheduler's loop so
        // that the thread can be joined. Being declared after the managers, it is joined before
        // they go.
        const std::stop_callback terminate{stop, [] { FCScheduler::Instance()->Terminate(); }};
        client.Start();
    }};

    for (int round = 0; round < 4; ++round) {
        auto parameters = LoopbackParameters(server.GetListenPort());
        // A name of its own for each round, so that the search below cannot find the previous
        // round's call.
        parameters.UserName += std::to_string(round);
        parameters.Encrypted = true;
        parameters.ProtectionLevel = round % 2;
        // The call is placed on the IVP thread, while the test's thread waits for the connection.
        const auto near = OnIvpThread([&] { return client.ContactRemoteIVP(parameters, 0); });
        std::shared_ptr<IVPConnection> far;
        ASSERT_TRUE(WaitUntil([&] { return (far = server.FindConnection(parameters.UserName)) != nullptr; }));

        // Declared before the threads that add to it, so it outlives them.
        std::atomic<int> audible = 0;
        // These stop and join only at the end of the round. They therefore keep working on both
        // calls during the hang-up below, which is part of what is being exercised.
        std::vector<std::jthread> threads;
        const auto repeat = [&](auto work) {
            // Each thread has its own copy of the work and, with it, a shared pointer that keeps
            // the call alive.
            threads.emplace_back([work](const std::stop_token& stop) {
                for (int i = 0; !stop.stop_requested(); ++i) {
                    work(i);
                    std::this_thread::sleep_for(2ms);
                }
            });
        };
        for (const auto& call : {near, far}) {
            // Switches between tone and silence every 50 passes, so that voice detection has
            // changes to report.
            repeat([call](int i) { call->WriteMedia(ToneBlock(i / 50 % 2 ? 0 : 400, 0, 240)); });
            repeat([call, &audible](int) { audible += call->ReadMedia(*new_ivp_frame(), 480) > 0; });
            repeat([call](int i) {
                // Seldom negative: forgetting a volume also drops the track, which must then fill again.
                const auto volume = static_cast<std::int16_t>(i % 60 == 59 ? -1 : 5000);
                call->SetVolumeForIncomingUser(Presence::ParticipantKey{42}, Presence::ConferenceKey{1}, volume);
                call->SetOutputGain(static_cast<std::int16_t>(i % 6));
                call->SetSilenceDetectParameters(500, 800, 10, 40, i / 80 % 2 == 0, false, false);
                std::ostringstream state;
                call->WriteState(state);
                state << *call << call->GetCallEndReasonString();
            });
        }
        // Audio must really be flowing before the disruption starts, or the rest would prove
        // little.
        ASSERT_TRUE(WaitUntil([&] { return audible > 100; }));
        // Closes and reopens the sockets under the running calls, 20 times in a row.
        for (int i = 0; i < 20; ++i) EXPECT_TRUE(client.StopSocketCommunication() && client.StartSocketCommunication());
        // The first two rounds name the call by its token; the last two pass 0 and leave it to the
        // user name.
        EXPECT_TRUE(client.Disconnect(round < 2 ? near->GetToken() : 0, parameters.UserName));
        // The client must have let go of this call before the next round places another.
        EXPECT_TRUE(WaitUntil([&] { return client.GetNumberOfActiveConnections() == 0; }));
    }
}

}  // namespace
