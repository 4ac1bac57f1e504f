#include <future>
#include <thread>

#include "driver_fixture.h"
#include "support/allocation_counter.h"
#include "support/log_capture.h"
#include "support/wait.h"

namespace {

using namespace std::chrono_literals;

using Inventory = DriverFixture;

TEST_F(Inventory, TheFirstPollAloneChangesIt) {
    PortAudioInfoManager fresh;
    EXPECT_EQ(fresh.GetNumberOfDevices(111), 0);
    EXPECT_FALSE(fresh.DescribeDevice(112, 0));

    fresh.PollDeviceConfigurationChange();
    fresh.PollDeviceConfigurationChange();
    const auto status = fresh.RetrieveDeviceChangeStatus();
    EXPECT_TRUE(status.hasChanged && !status.retrieveFailed && status.transactNbr == 112);
    fresh.PollDeviceConfigurationChange();
    EXPECT_FALSE(fresh.RetrieveDeviceChangeStatus().hasChanged);

    EXPECT_EQ(fresh.GetNumberOfDevices(111), -1);
    EXPECT_EQ(fresh.DescribeDevice(112, 0), (IClientAudioDeviceInfo{0, "Android", "Speaker", 0, 2}));
    EXPECT_EQ(fresh.DescribeDevice(112, 1), (IClientAudioDeviceInfo{1, "Android", "Microphone", 2, 0}));
    EXPECT_FALSE(fresh.DescribeDevice(111, 0) || fresh.DescribeDevice(112, 2) || fresh.DescribeDevice(112, -1));
}

TEST_F(Inventory, RemembersOnlyADeviceOfTheRightDirection) {
    EXPECT_FALSE(inventory->SetLastInputDeviceInUse(kTransaction, 0));
    EXPECT_FALSE(inventory->DescribeLastInputDevice());
    EXPECT_TRUE(inventory->SetLastOutputDeviceInUse(kTransaction, 0));
    EXPECT_EQ(inventory->DescribeLastOutputDevice(), inventory->DescribeDevice(kTransaction, 0));
    EXPECT_FALSE(inventory->GetDeviceInfo("Android", "Microphone", false));
}

TEST_F(Inventory, PortFlagsCountOnlyUnderDriversThatKeepThem) {
    inventory->SetDevicePortStatus(1, 0, true, true);
    EXPECT_TRUE(inventory->GetDevicePortStatus(1, 1, true));
    UseDriver(AudioManagerType::SipIO);
    inventory->SetDevicePortStatus(1, 1, true, true);
    inventory->SetDevicePortStatus(1, 2, true, true);
    EXPECT_TRUE(inventory->GetDevicePortStatus(1, 1, true));
    EXPECT_FALSE(inventory->GetDevicePortStatus(1, 0, true) || inventory->GetDevicePortStatus(1, 2, true));
    EXPECT_EQ(IClientAudioManager::Create(), nullptr);
}

/// The calls 1 and 2 are registered. Call n belongs on port n - 1.
class Routing : public DriverFixture {
protected:
    Routing() {
        Start(card.System());
        manager->RegisterIvpConnection(1, &first.ap, 0, nullptr);
        manager->RegisterIvpConnection(2, &second.ap, 0, nullptr);
    }

    static IClientAudioRoute Speaker(int port) { return {kTransaction, 0, port, true, 100}; }
    static IClientAudioRoute Microphone(int port) { return {kTransaction, 1, port, false, 100}; }

    void Attach(int call) {
        ASSERT_TRUE(manager->SetConnectionAudioRoute(call, Speaker(call - 1)));
        ASSERT_TRUE(manager->SetConnectionAudioRoute(call, Microphone(call - 1)));
    }

    /// The call receives the next 20 ms of a steady value.
    void Receive(MediaRig& call, std::int16_t value) {
        MediaRig peer{{.p2p = true}};
        peer.Capture(Samples(960, value), 20ms);
        ivpmedia_incoming_audio_frame(call.ap, ReceivedFrame(peer.sink.datagrams.at(0)));
    }

    static void LoopBack(MediaRig& call) {
        call.sink.forward = [&call](FramePtr frame) { ivpmedia_incoming_audio_frame(call.ap, std::move(frame)); };
    }

    MediaRig first{{.p2p = true}};
    MediaRig second{{.p2p = true}};
    std::unique_ptr<IClientAudioManager> manager = IClientAudioManager::Create();
};

TEST_F(Routing, EachRoutedCallSendsTheMicrophoneUnlessMuted) {
    const Samples spoken = Noise(960, 9000);
    Attach(2);
    card.Run(spoken);
    Attach(1);
    card.Run(spoken);
    IClientAudioManager::mMuteOutgoingAudio = true;
    card.Run(spoken);
    IClientAudioManager::mMuteOutgoingAudio = false;

    ASSERT_EQ(first.sink.datagrams.size(), 1U);
    ASSERT_EQ(second.sink.datagrams.size(), 2U);
    for (const ByteVector& datagram : {first.sink.datagrams[0], second.sink.datagrams[1]}) {
        EXPECT_EQ(SamplesOf(AsText(datagram).substr(kMediaHeaderSize)), spoken);
    }
    EXPECT_EQ(config->GetLastInputDevice() + config->GetLastOutputDevice(), "MicrophoneSpeaker");
}

TEST_F(Routing, TwoCallsAreWeightedByTheirEnergy) {
    Attach(1);
    Attach(2);
    Receive(first, 3000);
    Receive(second, -1000);
    EXPECT_EQ(card.Run(Samples(960)), Samples(960, (3000 * 3 - 1000) / 4));
}

TEST_F(Routing, ASilentCallDoesNotHalveTheOther) {
    Attach(1);
    Attach(2);
    Receive(second, -1000);
    EXPECT_EQ(card.Run(Samples(960)), Samples(960, -1000));
    EXPECT_EQ(card.Run(Samples(960)), Samples(960));
}

TEST_F(Routing, ACallThatFailsDoesNotTakeTheOtherWithIt) {
    ivpmedia_config_audio_processing(first.ap, MediaDirection::Outgoing, {});
    ivpmedia_config_audio_processing(first.ap, MediaDirection::Incoming, {20ms, 48000, 48000, 0, 0, {}, {}, true});
    Attach(1);
    Attach(2);
    Receive(second, 500);
    const LogCapture log{2};
    EXPECT_EQ(card.Run(Samples(960)), Samples(960, 500));
    EXPECT_EQ(second.sink.datagrams.size(), 1U);
    EXPECT_EQ(log.Count("on Channel 0"), 2);
}

TEST_F(Routing, TheConferenceLevelIsThatOfTheCallOnPortOne) {
    MediaRig server;
    LoopBack(server);
    ivpmedia_set_volume_level(server.ap, MediaRig::kUserId, 77, kUnityVolume, 0);
    manager->RegisterIvpConnection(3, &server.ap, 0, nullptr);
    for (const int port : {1, 0}) {
        manager->SetConnectionAudioRoute(3, Speaker(port));
        manager->SetConnectionAudioRoute(3, Microphone(port));
        audiolib_set_volume(1);
        card.Run(Tone(500, 48000, 48000));
        EXPECT_EQ(audiolib_get_conference_audio_level(77) > 0, port == 1);
        manager->ClearAllRoutes();
    }
}

TEST_F(Routing, RefusesWhatTheDevicesCannotDo) {
    const auto refused = [&](ConnectionToken token, const IClientAudioRoute& route, const char* reason) {
        const LogCapture log;
        EXPECT_FALSE(manager->SetConnectionAudioRoute(token, route)) << reason;
        EXPECT_TRUE(log.Contains(reason)) << reason;
    };
    refused(9, Speaker(0), "subModule: 10 code: 15");
    refused(1, Speaker(2), "code: 24 subCode: 1");
    refused(1, Speaker(-1), "code: 24 subCode: 1");
    refused(1, {kTransaction, 1, 0, true, 100}, "code: 24 subCode: 1");
    refused(1, {kTransaction, 0, 0, false, 100}, "code: 24 subCode: 2");
    refused(1, {111, 0, 0, true, 100}, "Getting Device Info");
    for (const auto& [rate, length] :
         {std::pair{48000, 0}, {48000, 43}, {48000, INT32_MAX}, {-48000, -5}, {400000, 5}}) {
        config->SetAudioDriverPlaybackSamplingRate(rate);
        config->SetAudioDriverPlaybackBufferSize(length);
        refused(1, Speaker(0), "FAILED to open PLAYBACK stream");
    }
    EXPECT_FALSE(card.OpenStream());

    ASSERT_TRUE(manager->SetConnectionAudioRoute(1, Microphone(0)));
    refused(1, Microphone(1), "already exists in CAPTURE ROUTE list");
    refused(2, {kTransaction, 2, 1, false, 100}, "only 1 dev per direction");
    manager->InitDeregisterIvpConnection(2, 0);
    refused(2, Microphone(1), "does NOT exist");
}

TEST_F(Routing, AStreamClosesWithItsLastRoute) {
    Attach(1);
    Attach(2);
    EXPECT_TRUE(manager->SetConnectionAudioRoute(1, Detached(Speaker(0))));
    EXPECT_FALSE(manager->SetConnectionAudioRoute(1, Detached(Speaker(0))));
    EXPECT_TRUE(card.IsRunning());
    EXPECT_TRUE(manager->SetConnectionAudioRoute(2, Detached(Speaker(1))));
    EXPECT_FALSE(card.OpenStream());
    EXPECT_TRUE(manager->SetConnectionAudioRoute(2, Speaker(1)));
    EXPECT_TRUE(card.IsRunning());
    manager.reset();
    EXPECT_FALSE(card.OpenStream());
}

/// A driver whose device 5 captures and plays in one stream.
struct DuplexDriver final : IClientAudioManager {
    using IClientAudioManager::Stream;

    bool HasPortFor(const IClientAudioRoute&) const override { return true; }
    bool IsDuplexDevice(const IClientAudioRoute& route) const override { return route.devIdx == 5; }

    bool OpenStream(StreamDirection direction, const IClientAudioRoute& route, int rate, int frames) override {
        Stream(direction).format = {route.devIdx, 2, 2, frames, rate};
        Stream(direction).status = StreamStatus_Running;
        return true;
    }

    bool CloseStream(StreamDirection direction) override {
        Stream(direction).Reset();
        return true;
    }
};

TEST_F(Routing, ADuplexStreamExcludesTheOthersUntilBothItsTablesAreEmpty) {
    DuplexDriver driver;
    driver.RegisterIvpConnection(1, &first.ap, 0, nullptr);
    const IClientAudioRoute in{kTransaction, 5, 0, false, 100};
    const IClientAudioRoute out{kTransaction, 5, 1, true, 100};
    config->SetAudioDriverCaptureSamplingRate(16000);
    EXPECT_FALSE(driver.SetConnectionAudioRoute(1, in));
    config->SetAudioDriverCaptureSamplingRate(48000);
    EXPECT_TRUE(driver.SetConnectionAudioRoute(1, in) && driver.SetConnectionAudioRoute(1, out));

    AudioStreamCleanUpInfo lost;
    lost.AddTerminatedAudioStreamConfig(driver.Stream(DuplexDriver::StreamDirection::Duplex));
    EXPECT_EQ(lost.tokens, (std::vector<ConnectionToken>{1, 0}));

    for (const auto& route : {in, out}) {
        EXPECT_FALSE(driver.SetConnectionAudioRoute(1, Speaker(0)));
        EXPECT_TRUE(driver.SetConnectionAudioRoute(1, Detached(route)));
    }
    EXPECT_TRUE(driver.SetConnectionAudioRoute(1, Speaker(0)));
    EXPECT_FALSE(driver.SetConnectionAudioRoute(1, in));
}

TEST_F(Routing, ACallCanLeaveWhileNoDeviceCallsBack) {
    card.refuseToOpen = true;
    Attach(1);
    Attach(2);
    const LogCapture log;
    EXPECT_FALSE(manager->FinishDeregisterIvpConnection(1));
    manager->InitDeregisterIvpConnection(1, 0);
    EXPECT_TRUE(manager->FinishDeregisterIvpConnection(1));
    EXPECT_FALSE(log.Contains("TIMED OUT"));

    card.refuseToOpen = false;
    audiolib_start_audio_streaming(EAudioDirection::Both);
    card.Run(Samples(960));
    EXPECT_EQ(first.sink.datagrams.size(), 0U);
    EXPECT_EQ(second.sink.datagrams.size(), 1U);
}

TEST_F(Routing, ACallStaysUntilTheCallbackThatUsesItHasEnded) {
    std::promise<void> entered;
    std::promise<void> released;
    first.sink.forward = [&](FramePtr) {
        entered.set_value();
        released.get_future().wait();
    };
    Attach(1);
    Attach(2);
    std::jthread device{[&] { card.Run(Samples(960)); }};
    entered.get_future().wait();

    const LogCapture log;
    manager->InitDeregisterIvpConnection(1, 0);
    EXPECT_TRUE(log.Contains("capture stream SyncPoint TIMED OUT"));
    EXPECT_FALSE(manager->FinishDeregisterIvpConnection(1));
    released.set_value();
    device.join();
    EXPECT_TRUE(manager->FinishDeregisterIvpConnection(1));
}

TEST_F(Routing, TheCallbackAllocatesNothing) {
    audiolib_set_echo_cancel(true);
    LoopBack(first);
    LoopBack(second);
    Attach(1);
    Attach(2);
    const Samples speech = Speech(48000);
    Samples played(480);
    card.Run(std::span{speech}.first(48000));
    const AllocationCounter allocations;
    for (std::size_t start = 0; start < 48000 * 6; start += 480) {
        ASSERT_TRUE(card.Exchange(std::span{speech}.subspan(start, 480), played));
    }
    EXPECT_EQ(allocations.Count(), 0U);
}

TEST_F(Routing, CallsComeAndGoWhileTheHostStreamsMetersAndCloses) {
    LoopBack(first);
    Attach(1);
    std::atomic<int> callbacks = 0;
    const auto repeat = [](auto step) {
        return std::jthread{[step](const std::stop_token& stop) {
            for (; !stop.stop_requested(); std::this_thread::sleep_for(20us)) step();
        }};
    };
    const std::jthread device = repeat([&] {
        Samples played(300);
        callbacks += card.Exchange(Samples(300, 1000), played) ? 1 : 0;
    });
    const std::jthread meters =
        repeat([] { return audiolib_get_conference_audio_level(7) + audiolib_get_capture_energy(); });
    std::atomic<bool> restart = false;
    const std::jthread host = repeat([&] {
        if (restart.exchange(false)) audiolib_capture_restart();
    });

    for (int round = 0; round < 100; ++round) {
        MediaRig call;
        LoopBack(call);
        ASSERT_TRUE(manager->RegisterIvpConnection(3, &call.ap, 0, nullptr));
        restart = true;
        manager->SetConnectionAudioRoute(3, Speaker(1));
        manager->SetConnectionAudioRoute(3, Microphone(1));
        const int before = callbacks;
        EXPECT_TRUE(WaitUntil([&] { return callbacks > before + 4; }));
        if (round == 99) audiolib_close_audio();
        manager->InitDeregisterIvpConnection(3, 0);
        ASSERT_TRUE(WaitUntil([&] { return manager->FinishDeregisterIvpConnection(3); }));
    }
    EXPECT_TRUE(manager->ClearAllRoutes());
}

}  // namespace
