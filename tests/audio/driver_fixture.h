#pragma once

#include "audio/audio_manager.h"
#include "audio/inventory/device_info_manager.h"
#include "client/settings/client_config.h"
#include "foundation/settings/config.h"
#include "library_fixture.h"
#include "media/support/media_rig.h"

/// Fresh settings with buffers of 5 ms, and a fresh inventory that has been polled.
class DriverFixture : public AudioLibraryFixture {
protected:
    static constexpr int kTransaction = 112;

    DriverFixture() {
        config->SetConfig(std::make_shared<FCConfig>("", "Settings"));
        config->SetAudioDriverCaptureBufferSize(5);
        config->SetAudioDriverPlaybackBufferSize(5);
        inventory->PollDeviceConfigurationChange();
    }

    void UseDriver(AudioManagerType type) {
        config->SetValue("Audio", "audioManagerType", std::to_string(static_cast<int>(type)));
    }

    static IClientAudioRoute Detached(IClientAudioRoute route) {
        route.level = IClientAudioRoute::kLevelDetached;
        return route;
    }

    ScopedSingleton<IClientConfig> config;
    ScopedSingleton<PortAudioInfoManager> inventory;
};
