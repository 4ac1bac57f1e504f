// The settings file: read, saved and read again, asked for every setting, and used for a call of each kind.

#include "bridge/support/bridge_rig.h"
#include "foundation/logging/logger.h"
#include "foundation/settings/ini_text.h"
#include "fuzz/harness/target.h"
#include "media/support/media_rig.h"

namespace {

using namespace std::chrono_literals;

template <class Owner, class... Getters>
void CallEach(const Owner& owner, Getters... getters) {
    (static_cast<void>((owner.*getters)()), ...);
}

/// Not the password, which would reach for the user's keyring.
void ReadEverySetting(IClientConfig& config) {
#define READ_ONLY(Type, section, key, fallback, Getter) CallEach(config, &IClientConfig::Getter);
#define READ_WRITE(Type, section, key, fallback, Getter, Setter) config.Setter(config.Getter());
#include "client/settings/plain_settings.def"
#undef READ_WRITE
#undef READ_ONLY

    using C = IClientConfig;
    CallEach(config, &C::GetThrowFileCount, &C::GetThrowFileName, &C::GetThrowFileMaxSize, &C::GetPanelType,
             &C::GetLoginSpecificPanelType, &C::GetSelectedPlayerSoundDevice, &C::GetSelectedRecorderSoundDevice,
             &C::GetIvpBaseListenInterfaces, &C::GetLoginServerIP, &C::GetLoginServerPort, &C::GetMediaServerIP,
             &C::GetMediaServerPort, &C::GetNetworkQuality, &C::GetAudioDriverCaptureBufferSize,
             &C::GetAudioDriverPlaybackBufferSize, &C::GetAudioManagerName, &C::GetInputFile, &C::IsFileAudio,
             &C::GetSipNetworkMode, &C::GetSipMinJitterBuffer, &C::GetSipMaxJitterBuffer, &C::GetSipCodecsEnabled,
             &C::GetSipCodecsDisabled, &C::GetJitterBufferParameters);
    using M = MeridaxConfig;
    CallEach(config.GetMeridaxConfig(), &M::GetMinJitter, &M::GetMaxJitter, &M::GetCodecType, &M::GetCodecString,
             &M::GetPanelInfo, &M::GetEncryption, &M::GetLossProtectionLevel);

    FCLoggerConfig::FromConfig(config.GetConfig().get(), FCConfig::SECTION_ERROR, "1", "error.log", 1000, 2);
    CallEach(config, &C::GetTraceLevel);
}

/// The call need not come up, with such settings. If it does, audio goes both ways.
void Call(BridgeRig& rig, IClientCommandIF::ConnectionType type) {
    rig.Dial(type);
    if (!rig.StepUntil([&rig] { return rig.server.IsLinked(); }, 60)) return;
    rig.Authenticate();
    static const Pcm tone = DeviceTone(20ms);
    const auto server = rig.server.calls.newestCall.lock();
    const auto client = server ? rig.manager.FindConnection(server->GetUsername()) : nullptr;
    for (int i = 0; client && i < 3; ++i) {
        client->WriteMedia(PcmBlock(tone));
        server->WriteMedia(PcmBlock(tone));
        rig.Step(7);
        client->ReadMedia(*new_ivp_frame(), std::span{tone}.size_bytes());
    }
}

void Fuzz(ByteSpan input) {
    const IniSections sections = ParseIni(AsText(input));
    FC_CHECK(ParseIni(FormatIni(sections)) == sections);

    // The rig has made its socket and its audio manager by now, so no setting can name a port, a device or a file.
    BridgeRig rig;
    for (const auto& [name, section] : sections) {
        for (const auto& [key, value] : section) rig.store->SetString(name, key, value);
    }
    // With this on, the noise filter's library prints a warning for each call.
    rig.store->SetBoolean("Audio", "voiceActivityDetection", false);
    const bool matrix = sections.contains("Meridax Config");
    Call(rig, matrix ? IClientCommandIF::ConnectionType_Meridax : IClientCommandIF::ConnectionType_User);
    ReadEverySetting(*rig.config);
}

const FuzzTarget target{"settings_file", Fuzz};

}  // namespace
