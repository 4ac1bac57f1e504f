#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "settings_fixture.h"

namespace {

using Texts = std::vector<std::string>;

/// The values with a blank between them.
template <class... Values>
std::string Row(const Values&... values) {
    std::ostringstream row;
    const auto put = [&row](const auto& value) {
        if constexpr (std::is_enum_v<std::remove_cvref_t<decltype(value)>>) {
            row << ' ' << static_cast<int>(value);
        } else {
            row << ' ' << value;
        }
    };
    (put(values), ...);
    return row.str().substr(1);
}

TEST_F(Settings, AnEmptyFileGivesEveryDefaultAndStaysEmpty) {
    const IClientConfig& c = config;
    const MeridaxConfig& m = config.GetMeridaxConfig(0);
    const std::pair<std::string, std::string> rows[] = {
        {Row(c.GetThrowFileCount(), c.GetThrowFileName(), c.GetThrowFileMaxSize()), "10 /var/log/fcLogThrow 10000000"},
        {Row(c.GetSelectedPlayerSoundDevice(), c.GetSelectedPlayerSoundDeviceB(), c.GetSelectedRecorderSoundDevice(),
             c.GetSelectedRecorderSoundDeviceB()),
         "/dev/pcmpnwin /dev/pcmpnwinext /dev/pcmrnwout /dev/pcmrnwoutext"},
        {Row(c.IsDevCode(), c.GetPanelType(), c.GetLoginSpecificPanelType(), c.GetMasterUserId()), "0 32786 32786 0"},
        {Row(c.GetIcapiListenPort(), c.IsIcapiEncryptionEnabled(), c.GetIcapiKeyFilePath()),
         "8009 0 ifgtwy_server.pem"},
        {Row(c.GetIvpBaseListenPort(), c.GetLoginServer(), c.GetMediaServerPort(), c.GetUserConfVolume("", "a", 1),
             c.GetUserConfPriority("", "a", 1), c.GetLossProtectionLevel(), c.GetEncryption()),
         "6001 0.0.0.0:0 6001 10000 0 0 0"},
        {Row(c.GetVoipNetworkTimeout(), c.GetKeepAliveTime(), c.GetMaxAutoReconnectTries(),
             c.GetAutoReconnectInterval(), c.IsTxPacketEnergyAlwaysNonZero(), c.GetDefaultInitialHexKey()),
         "20 4 -1 5000 0 9D03B7E14A6C2F580B9E3D71C6A42F05"},
        {Row(c.GetNetworkQuality(), c.GetCodecType(), c.GetCodecIndex(), c.GetCodecSamplingRate(),
             c.GetCodecFrameDuration(), c.GetCodecBitRate()),
         "2 256 0 24000 16 0"},
        {Row(c.GetMinimumJitter(), c.GetExpectedJitter(), c.GetMaximumJitterBuffer(),
             c.GetJitterBufferReduceWaitingPeriod(), c.IsJitterBufferDeleteOnReduction()),
         "0 16 64 250 1"},
        {Row(c.GetSilenceDetectionThreshold(), c.GetAdaptivePeriod(), c.GetSignalDeadband(), c.GetSilenceDeadband()),
         "0 800 10 400"},
        {Row(c.IsSilenceDetectionEnabled(), c.IsSilenceSuppressionEnabled(), c.IsCodecSilenceSuppressionEnabled(),
             c.IsVADEnabled(), c.IsAutoGainControlEnabled(), c.IsLineEchoCancelEnabled(), c.IsLecFilterEnabled(),
             c.IsLecNonLinearProcessorEnabled(), c.IsLineFFTDetectionEnabled(), c.IsEchoCancelEnabled(),
             c.IsNoiseFilterEnabled(), c.IsFileAudio()),
         "0 0 0 0 0 0 0 0 0 0 0 0"},
        {Row(c.GetLineEchoCancelTail(), c.GetLineEchoSignalDelay(), c.GetLecNlpRatio(), c.GetLecNlpAttRatio(),
             c.GetLecNlpAverageWeight(), c.GetLecNlpNoiseThreshold(), c.GetLecNlpAttenuation(),
             c.GetLecNlpFadePeriod()),
         "-1 -1 4 4 10 60 7 72000"},
        {Row(c.GetAudioDriverCaptureSamplingRate(), c.GetAudioDriverPlaybackSamplingRate(),
             c.IsAudioDriverAlignedToCodecSamplingRate(), c.GetAudioDriverCaptureBufferSize(),
             c.GetAudioDriverPlaybackBufferSize(), c.GetAudioManagerType(), c.GetAudioManagerName()),
         "48000 48000 1 0 0 2 MobileIO"},
        {Row(c.GetFileDeviceName(), c.GetNbrInputFileChannels(), c.GetNbrOutputFileChannels(), c.GetSipDeviceName(),
             c.GetMrDspDeviceName(), c.GetMrDspNbrChannels()),
         "File 8 0 Sip MRDsp 2"},
        {Row(c.GetSipBaseChannelId(), c.GetSipChannelDirection(1), c.GetSipChannelFullDuplexMode(1),
             c.GetSipNetworkMode(), c.GetSipMinJitterBuffer(), c.GetSipMaxJitterBuffer(), c.GetSipNbrChannels(),
             c.GetSipSessionExpiration(), c.GetSipCodecsEnabled().at(4), c.GetSipCodecsDisabled().at(2)),
         "0 2 1 0 20 200 8 500 speex/8000 L16"},
        {Row(c.IsSipRegisterToServer(), c.GetSipRegistrationServer(), c.GetSipRegistrationUser(),
             c.GetSipRegistrationRealm(), c.GetSipRegistrationPassword(), c.GetSipUDPPort(), c.IsSipTCPEnabled(),
             c.GetSipTCPPort(), c.GetSipRTPBasePort(), c.GetSipRetryDelay(), c.GetSipRetryCount()),
         "0 127.0.0.1 500 asterisk zunk 5060 0 5060 5002 10 -1"},
        {c.GetMasterUserName() + c.GetMediaServerName() + c.GetLastInputApi() + c.GetLastInputDevice() +
             c.GetLastOutputApi() + c.GetLastOutputDevice() + c.GetInputFile() + c.GetOutputFile() +
             c.GetSipOutboundProxy() + c.GetSipSTUNServer(),
         ""},
        {Row(m.GetMinJitter(), m.GetMaxJitter(), m.GetCodecSamplingRate(), m.GetCodecFrameSize(), m.GetEncryption(),
             m.GetLossProtectionLevel(), m.GetAdaptivePeriod(), m.GetSignalDeadband(), m.GetSilenceDeadband()),
         "60 250 16000 16 0 0 800 10 400"},
        {Row(m.GetCodecString(), m.GetCodecType(), m.GetPanelInfo().osVersion, m.GetPanelInfo().appVersion,
             m.GetPanelInfo().appInfo, m.GetVoipNetworkTimeout(), m.GetNetworkType(), m.GetLastReceivedNetworkType()),
         "G.722LL-64.00k 32 0.0.0 0.0.0 Panel 20 3 1"},
    };
    for (const auto& [actual, expected] : rows) EXPECT_EQ(actual, expected);

    EXPECT_FALSE(config.SetCodecFrameDuration(16));
    EXPECT_FALSE(config.SetJitterBufferParameters({0, 16, 64, 250, true}));
    EXPECT_FALSE(config.GetMeridaxConfig(0).SetJitterRange(60, 250));
    EXPECT_EQ(FileContents(), "");
}

TEST_F(Settings, ValuesReachTheFileUnderTheirKeysAndComeBack) {
    EXPECT_TRUE(config.SetMasterUserId(0xFFFFFFFE));
    EXPECT_TRUE(config.EnableEchoCancel(true));
    EXPECT_TRUE(config.SetKeepAliveTime(9));
    config.SetUserConfVolume("", "studio1", 12, 500);
    config.SetUserConfPriority("x", "studio1", 12, 2);
    config.SelectPlayerSoundDevice("kept", true);
    config.SelectRecorderSoundDevice("fleeting", false);
    config.GetMeridaxConfig(171).SetEncryption(EncryptionMode::Enabled);

    const std::string file = FileContents();
    for (const char* line :
         {"echoCancelation=True", "keepAliveTime20=9", "\nstudio1.conf.12.volume=500", "x.studio1.conf.12.priority=2",
          "playSoundDevice=kept", "[Meridax Config ab]\nencryption=AES"}) {
        EXPECT_NE(file.find(line), std::string::npos) << line << " is not in\n" << file;
    }
    EXPECT_EQ(file.find("fleeting"), std::string::npos);
    EXPECT_EQ(config.GetSelectedRecorderSoundDevice(), "fleeting");

    config.SetConfig(std::make_shared<FCConfig>(store->GetPath(), "General"));
    EXPECT_EQ(config.GetMasterUserId(), 0xFFFFFFFE);
    EXPECT_FALSE(config.EnableEchoCancel(true));
    EXPECT_EQ(config.GetUserConfVolume("", "studio1", 12), 500);
    EXPECT_EQ(config.GetMeridaxConfig(0).GetEncryption(), EncryptionMode::Disabled);
}

TEST_F(Settings, TheCodecDecidesTheDefaultRateAndLimitsLossProtection) {
    const struct {
        const char *codec, *level, *expected;
    } cases[] = {{"32", "3", "32 16000 3"},
                 {"64", "3", "64 24000 1"},
                 {"16", "2", "64 24000 1"},
                 {"2048", "4", "2048 24000 0"},
                 {"512", "-1", "512 24000 0"}};
    for (const auto& [codec, level, expected] : cases) {
        config.SetValue("Audio", "codec", codec);
        config.SetValue("Connection", "lossProtectionLevel", level);
        EXPECT_EQ(Row(config.GetCodecType(), config.GetCodecSamplingRate(), config.GetLossProtectionLevel()), expected);
    }
    EXPECT_TRUE(log.Contains("codec type stored in config NOT supported"));
}

TEST_F(Settings, TheJitterRangeIsCappedAndOrdered) {
    const std::pair<JitterBufferParameters, JitterBufferParameters> cases[] = {
        {{200, 10, 100, 250, true}, {100, 150, 200, 250, true}},
        {{20, 60, 2000, 5000, false}, {20, 60, 1000, 5000, false}},
        {{20, 5000, 2000, 1, true}, {20, 510, 1000, 1, true}},
    };
    for (const auto& [wanted, stored] : cases) {
        EXPECT_TRUE(config.SetJitterBufferParameters(wanted));
        EXPECT_EQ(config.GetJitterBufferParameters(), stored);
    }

    MeridaxConfig& matrix = config.GetMeridaxConfig(0);
    EXPECT_TRUE(matrix.SetJitterRange(5000, 50));
    EXPECT_EQ(store->GetString("Meridax Config", "jitter", ""), "50-1000");
    for (const auto& [text, range] : {std::pair{"100", "100 0"}, {"100,300", "100 300"}, {"-7", "0 7"}}) {
        config.SetValue("Meridax Config", "jitter", text);
        EXPECT_EQ(Row(matrix.GetMinJitter(), matrix.GetMaxJitter()), range);
    }
}

TEST_F(Settings, TheAudioManagerTypeIsClampedAndGuardsTheDriverHandle) {
    for (const auto& [stored, read] : {std::pair{"7", "6 UnknownIO 0"},
                                       {"-1", "6 UnknownIO 0"},
                                       {"1", "1 FileIO 0"},
                                       {"4", "4 MRDspIO 1"},
                                       {"5", "5 SimulFileIO 0"}}) {
        config.SetValue("Audio", "audioManagerType", stored);
        config.SetAudioManagerDriverHandle(this);
        EXPECT_EQ(Row(config.GetAudioManagerType(), config.GetAudioManagerName(),
                      config.GetAudioManagerDriverHandle() == this),
                  read);
    }
}

TEST_F(Settings, AddressesAndListsAreSplit) {
    config.SetLoginServer("a:b:c");
    config.SetMediaServer("host");
    EXPECT_EQ((Texts{config.GetLoginServerIP(), config.GetLoginServerPort(), config.GetMediaServerIP(),
                     config.GetMediaServerPort()}),
              (Texts{"a", "b:c", "host", ""}));

    EXPECT_EQ(config.GetIvpBaseListenInterfaces(), Texts{""});
    config.SetValue("Connection", "ivpBaseListenInterfaces", "10.0.0.1,,10.0.0.2");
    EXPECT_EQ(config.GetIvpBaseListenInterfaces(), (Texts{"10.0.0.1", "10.0.0.2"}));
    config.SetValue("Sip", "codecsenabled", "");
    EXPECT_EQ(config.GetSipCodecsEnabled(), Texts{});
}

TEST_F(Settings, SipValuesFallBackOnOneAnother) {
    using enum IClientConfig::SipMediaDirection;
    config.SetValue("Sip", "networkmode", "2");
    config.SetValue("Sip", "maxjitterbuffer", "35");
    EXPECT_EQ(Row(config.GetSipMinJitterBuffer(), config.GetSipMaxJitterBuffer()), "60 35");

    config.SetValue("Sip", "basechannelid", "40");
    config.SetValue("Sip", "direction.3.media_out", "sip:out");
    EXPECT_EQ(Row(config.GetSipChannelEndPoint(3, In), config.GetSipChannelEndPoint(3, Out)),
              "sip:40@127.0.0.1 sip:out");
    config.SetValue("Sip", "direction.3", "1");
    EXPECT_EQ(Row(config.GetSipChannelDirection(3), config.GetSipChannelEndPoint(3, Out)), "1 1");
}

TEST_F(Settings, TheMatrixRefusesUnknownModesAndLevels) {
    MeridaxConfig& matrix = config.GetMeridaxConfig(0);
    config.SetValue("Meridax Config", "encryption", "disabled");
    EXPECT_THROW(matrix.SetEncryption(static_cast<EncryptionMode>(2)), std::invalid_argument);
    EXPECT_EQ(matrix.GetEncryption(), EncryptionMode::Enabled);

    EXPECT_TRUE(matrix.SetLossProtectionLevel(5));
    EXPECT_FALSE(matrix.SetLossProtectionLevel(5));
    EXPECT_TRUE(matrix.SetLossProtectionLevel(6));
    EXPECT_EQ(store->GetString("Meridax Config", "lossProtectionLevel", ""), "0");
}

TEST_F(Settings, ConnectionParametersHoldAcrossAChangeOfCodec) {
    // Each rate or level is the one that the previous codec read as, so comparing under that codec would lose it.
    const ConnectionParameters steps[] = {{EncryptionMode::Enabled, 3, CodecType::G722, 24000, 20},
                                          {EncryptionMode::Enabled, 3, CodecType::Pcm, 8000, 20},
                                          {EncryptionMode::Disabled, 1, CodecType::Opus, 48000, 10}};
    for (const auto& step : steps) {
        EXPECT_TRUE(config.SetAndValidateConnectionParameters(false, step));
        EXPECT_EQ(
            Row(config.GetEncryption(), store->GetInteger("Connection", "lossProtectionLevel", 0),
                config.GetCodecType(), config.GetCodecSamplingRate(), config.GetCodecFrameDuration()),
            Row(step.encryption, step.lossProtection, step.codec, step.codecSamplingRate, step.frameDurationInMs));
    }
    EXPECT_FALSE(config.SetAndValidateConnectionParameters(false, steps[2]));
}

TEST_F(Settings, OnlyAServerConnectionLimitsTheProtectionOfWidebandPcm) {
    const ConnectionParameters pcm{static_cast<EncryptionMode>(7), 3, CodecType::Pcm, 8001, 24};
    EXPECT_TRUE(config.SetAndValidateConnectionParameters(true, pcm));
    const MeridaxConfig& m = config.GetMeridaxConfig(0);
    EXPECT_EQ(Row(m.GetEncryption(), m.GetLossProtectionLevel(), m.GetCodecType(), m.GetCodecSamplingRate(),
                  m.GetCodecFrameSize(), config.GetCodecType()),
              "1 3 64 8001 24 256");
    EXPECT_FALSE(config.SetAndValidateConnectionParameters(true, pcm));

    config.SetAndValidateConnectionParameters(false, pcm);
    EXPECT_EQ(store->GetInteger("Connection", "lossProtectionLevel", 0), 1);
}

TEST_F(Settings, TheSilenceModeSetsThreeSwitchesUnlessVoiceDetectionIsOn) {
    const struct {
        int mode;
        bool vad, changes;
        const char* switches;
    } cases[] = {{1, false, true, "1 1 0"}, {2, false, false, "1 1 0"}, {3, false, true, "1 0 0"},
                 {9, false, true, "0 0 0"}, {4, false, true, "1 1 1"},  {4, true, true, "0 0 0"}};
    for (const auto& [mode, vad, changes, switches] : cases) {
        const AudioProcessingParameters wanted{
            {10, 20, 30, 40, false}, static_cast<SilenceSupressionMode>(mode), vad, true, false, true};
        EXPECT_EQ(config.SetAndValidateAudioProcessingParameters(false, wanted), changes) << mode;
        EXPECT_EQ(Row(config.IsSilenceDetectionEnabled(), config.IsSilenceSuppressionEnabled(),
                      config.IsCodecSilenceSuppressionEnabled()),
                  switches);
    }
    EXPECT_EQ(Row(config.GetExpectedJitter(), config.IsVADEnabled(), config.IsAutoGainControlEnabled(),
                  config.IsNoiseFilterEnabled(), config.IsEchoCancelEnabled()),
              "20 1 1 0 1");
}

TEST_F(Settings, TheStoreCanBeReplacedUnderItsUsers) {
    const std::jthread user{[this](const std::stop_token& stop) {
        for (int i = 0; !stop.stop_requested(); ++i) {
            config.GetMeridaxConfig(i % 4).SetCodecSamplingRate(i);
            EXPECT_EQ(config.GetIvpBaseListenPort(), 6001);
        }
    }};
    const MeridaxConfig* first = &config.GetMeridaxConfig(3);
    for (int i = 0; i < 200; ++i) config.SetConfig(std::make_shared<FCConfig>("", "General"));
    EXPECT_EQ(&config.GetMeridaxConfig(3), first);
}

}  // namespace
