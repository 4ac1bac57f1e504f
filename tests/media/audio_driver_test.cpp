/*
 * Drives the audio driver's base class through a fake device that logs its opening and closing,
 * and checks the manager's table of connections. Opened with false, the driver passes Read and
 * Write straight to the device. Opened with true, it captures and plays in the background, so the
 * counters are atomic and the tests wait for them. Close ends either mode and also releases a
 * reader that is waiting.
 */
#include "media/driver/audio_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "media/driver/audio_driver_manager.h"
#include "media/support/media_rig.h"
#include "support/wait.h"

namespace {

/// Captures the numbers from 1 to `toCapture`, and sums up those it plays.
class CountingDriver : public IVPMediaAudioDriver {
public:
    // With this size GetReadFrameDuration returns 20; the base class, which has no size of its
    // own, returns -1.
    int GetReadFrameSize() const override { return 1920; }

    std::string calls;
    bool captureOpens = true;
    std::atomic<int> toCapture = 0;
    std::atomic<int> reads = 0;
    std::atomic<int> played = 0;

private:
    bool OnOpenAudioPlayback() override { return Note("+play"); }
    // The call is noted even when the opening is made to fail.
    bool OnOpenAudioCapture() override { return Note("+capture") && captureOpens; }
    void OnCloseAudioPlayback() override { Note("-play"); }
    void OnCloseAudioCapture() override { Note("-capture"); }

    FramePtr InternalRead() override {
        // Past `toCapture` this returns at once without a frame, so the yield lets other threads
        // run while the driver keeps asking.
        std::this_thread::yield();
        const int number = ++reads;
        return number <= toCapture ? PcmBlock(Pcm{static_cast<std::int16_t>(number)}) : nullptr;
    }

    bool InternalWrite(FramePtr frame) override {
        // Adds up first samples, so the sum shows both that frames arrived and which ones.
        played += frame->Samples()[0];
        return true;
    }

    bool Note(const char* call) {
        calls += call;
        return true;
    }
};

TEST(AudioDriver, OpensBothDevicesOrNeither) {
    IVPMediaAudioDriver base;
    EXPECT_FALSE(base.Open(true));
    EXPECT_EQ(base.GetReadFrameDuration(), -1);

    CountingDriver driver;
    EXPECT_EQ(driver.GetReadFrameDuration(), 20);
    driver.captureOpens = false;
    EXPECT_FALSE(driver.Open(false));
    EXPECT_FALSE(driver.IsOpen());
    // Playback opens first, so it is closed again when capture fails. Capture never opened and
    // gets no close. The exchange also empties the log for the next part.
    EXPECT_EQ(std::exchange(driver.calls, ""), "+play+capture-play");
    driver.Close();
    EXPECT_EQ(driver.calls, "") << "nothing is open, so nothing is closed";

    driver.captureOpens = true;
    driver.toCapture = 1;
    EXPECT_TRUE(driver.Open(false));
    EXPECT_FALSE(driver.Open(false));
    EXPECT_TRUE(driver.Write(driver.Read()));
    EXPECT_EQ(driver.played, 1);
    driver.Close();
    driver.Close();
    // One opening and one closing: neither the refused second Open nor the second Close reached a
    // device.
    EXPECT_EQ(driver.calls, "+play+capture-play-capture");
}

TEST(AudioDriver, ThreadedKeepsTheNewestFramesAndCloseWakesAReader) {
    CountingDriver driver;
    driver.toCapture = 30;
    ASSERT_TRUE(driver.Open(true));
    // The 31st read begins only after the 30th frame has been handed over, so all 30 are in by
    // then.
    EXPECT_TRUE(WaitUntil([&] { return driver.reads > 30; }));
    // Of the 30 frames the newest 17 are left, 14 to 30; the 13 oldest were dropped.
    for (int number = 14; number <= 30; ++number) EXPECT_EQ(driver.Read()->Samples()[0], number);

    // A null frame is accepted but adds nothing, as the sum of 5 below confirms.
    EXPECT_TRUE(driver.Write(nullptr));
    EXPECT_TRUE(driver.Write(PcmBlock(Pcm{5})));
    EXPECT_TRUE(WaitUntil([&] { return driver.played == 5; }));

    // The queue is empty, so this read waits until Close ends it with null. The thread is declared
    // after the driver and so joins before the driver is destroyed; without the wake-up the test
    // would hang there.
    std::jthread reader{[&] { EXPECT_EQ(driver.Read(), nullptr); }};
    driver.Close();
    EXPECT_EQ(driver.calls, "+play+capture-play-capture");
}

TEST(AudioDriverManager, RegistersEachTokenOnce) {
    struct Manager : IVPMediaAudioDriverManager {
        using IVPMediaAudioDriverManager::Connections;
    } manager;
    const auto processor = ivpmedia_direct_ap_create(false);
    EXPECT_FALSE(manager.RegisterIvpConnection(1, nullptr, 0, nullptr));
    // Token 0 is accepted like the others, but its entry keeps no processor and is removable.
    for (const int token : {0, 1, 2}) EXPECT_TRUE(manager.RegisterIvpConnection(token, processor.get(), 4, nullptr));
    EXPECT_FALSE(manager.RegisterIvpConnection(1, processor.get(), 5, nullptr));
    // The refused second registration, with channel 5, has left the first entry as it was.
    EXPECT_EQ(manager.Connections().GetConnectionEntry(1)->channel, 4);
    EXPECT_EQ(manager.Connections().GetConnectionEntry(0)->processor, nullptr);
    EXPECT_TRUE(manager.Connections().GetConnectionEntry(0)->removable);

    EXPECT_TRUE(manager.InitDeregisterIvpConnection(1, 0));
    EXPECT_FALSE(manager.InitDeregisterIvpConnection(1, 0));
    EXPECT_EQ(manager.Connections().GetConnectionEntry(2)->processor, processor.get());
}

}  // namespace
