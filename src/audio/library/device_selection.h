/// Which of the sound system's devices the next port uses.
#pragma once

#include "audio/library/audio_info.h"

/// The selected devices. A selection that no longer fits goes back to the default, and a direction for which the
/// machine has no device is left out. Needs the state's mutex.
SoundStreamParams ResolveSelectedDevices(AudioInfo& info);

void LogDeviceTable(const std::vector<SoundDevice>& devices);
