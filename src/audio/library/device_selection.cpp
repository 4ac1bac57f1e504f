#include "audio/library/device_selection.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>

#include "audio/debug_print.h"

namespace {

constexpr std::string_view kDefaultName = "Default";
constexpr int kNoSuchDevice = -3;
/// What reading a device's parameters gives. The sound system has no such step that could fail: a selection that it
/// does not list has gone back to the default before, and the default always resolves.
constexpr int kDeviceStatusOk = 0;

/// All that tells capture from playback here.
struct Side {
    const char* name;
    int defaultIndex;
    int SoundDevice::*channels;
    std::atomic<int> AudioInfo::*selected;

    bool Serves(const SoundDevice& device) const { return device.*channels > 0; }

    /// Leaves out the stand-ins that operating systems make up for their own use.
    bool Lists(const SoundDevice& device) const {
        return Serves(device) && device.name != "Wave mapper" &&
               device.name.find("VPAUAggregateAudioDevice") == std::string::npos;
    }
};

constexpr Side kCapture{"capture", kDefaultCaptureDevice, &SoundDevice::inputChannels, &AudioInfo::captureDevice};
constexpr Side kPlayback{"playback", kDefaultPlaybackDevice, &SoundDevice::outputChannels, &AudioInfo::playbackDevice};

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void WriteDevice(JsonWriter& json, int index, std::string_view name) {
    json.StartObject();
    json.Key("id");
    json.Int(index);
    json.Key("name");
    json.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    json.EndObject();
}

void audiolib_get_one_device_list(const Side& side, const std::vector<SoundDevice>& devices, JsonWriter& json) {
    if (std::none_of(devices.begin(), devices.end(), [&](const SoundDevice& device) { return side.Serves(device); })) {
        naLog("Default device with index %d is unavailable\n", side.defaultIndex);
    }
    json.Key(side.name);
    json.StartArray();
    WriteDevice(json, side.defaultIndex, kDefaultName);
    for (int index = 0; index < std::ssize(devices); ++index) {
        const SoundDevice& device = devices[index];
        if (!side.Lists(device)) continue;
        naLog("audiolib_get_device_list dev:%d name:%s in:%d out:%d status:%d\n", index, device.name.c_str(),
              device.inputChannels, device.outputChannels, 0);
        WriteDevice(json, index, device.name);
    }
    json.EndArray();
}

std::vector<SoundDevice> CurrentDevices() {
    auto& info = *AudioInfo::Instance();
    const std::lock_guard lock{info.mutex};
    return info.Devices();
}

int SelectByIndex(const Side& side, int index) {
    std::atomic<int>& selected = AudioInfo::Instance()->*side.selected;
    naLog("audiolib_set_%s_device_by_index() was called. new device index: %i was %i\n", side.name, index,
          selected.load());
    if (index != side.defaultIndex) {
        const auto devices = CurrentDevices();
        LogDeviceTable(devices);
        if (index < 0 || index >= std::ssize(devices)) {
            naLog("audiolib_set_%s_device_by_index() invalid index %d/%zu\n", side.name, index, devices.size());
            return -1;
        }
        if (index == selected) naLog("audiolib_set_%s_device_by_index() no change\n", side.name);
    }
    selected = index;
    return 0;
}

int SelectByName(const Side& side, std::string_view name) {
    naLog("audiolib_set_%s_device_by_name() was called. Desired device: %s\n", side.name, std::string{name}.c_str());
    if (name == kDefaultName) return SelectByIndex(side, side.defaultIndex);
    const auto devices = CurrentDevices();
    const auto found = std::find_if(devices.begin(), devices.end(), [&](const SoundDevice& device) {
        return device.name == name && side.Serves(device);
    });
    return SelectByIndex(side, found == devices.end() ? kNoSuchDevice : static_cast<int>(found - devices.begin()));
}

std::optional<std::string> Resolve(const Side& side, const std::vector<SoundDevice>& devices, AudioInfo& info) {
    std::atomic<int>& selected = info.*side.selected;
    int index = selected;
    const bool fits = index >= 0 && index < std::ssize(devices) && side.Serves(devices[index]);
    if (!fits) selected.compare_exchange_strong(index, side.defaultIndex);

    if (std::none_of(devices.begin(), devices.end(), [&](const SoundDevice& device) { return side.Lists(device); })) {
        naLog("audiolib_setup_audio_device NO %sDevice \n", side.name);
        return std::nullopt;
    }
    naLog("audiolib_setup_audio_device %sDevice Status: %d\n", side.name, kDeviceStatusOk);
    return fits ? devices[index].id : std::string{};
}

/// The formats of the capture device that a port opens; for the default, those of the device that it stands for.
unsigned CaptureFormats(const std::vector<SoundDevice>& devices, int index) {
    if (index >= 0 && index < std::ssize(devices)) return devices[index].formats;
    const auto found = std::find_if(devices.begin(), devices.end(), [](const SoundDevice& device) {
        return device.preferred && kCapture.Serves(device);
    });
    return found == devices.end() ? 0 : found->formats;
}

}  // namespace

SoundStreamParams ResolveSelectedDevices(AudioInfo& info) {
    const auto devices = info.Devices();
    SoundStreamParams params;
    params.playback = Resolve(kPlayback, devices, info);
    params.capture = Resolve(kCapture, devices, info);
    naLog("SetupAudioParam Dev Caps %x\n", CaptureFormats(devices, info.captureDevice));
    return params;
}

void LogDeviceTable(const std::vector<SoundDevice>& devices) {
    if (devices.empty()) {
        naLog("No devices found");
        return;
    }
    naLog("Found %zu devices:", devices.size());
    for (std::size_t index = 0; index < devices.size(); ++index) {
        const SoundDevice& device = devices[index];
        naLog(" %2zu: %s [%s] (%d/%d)", index, device.driver.c_str(), device.name.c_str(), device.inputChannels,
              device.outputChannels);
    }
}

std::string audiolib_get_device_list(EAudioDirection direction) {
    const auto devices = CurrentDevices();
    naLog("audiolib_get_device_list Count: %zu\n", devices.size());
    rapidjson::StringBuffer text;
    JsonWriter json{text};
    json.StartObject();
    const bool both = direction == EAudioDirection::Both;
    if (both || direction == EAudioDirection::Capture) audiolib_get_one_device_list(kCapture, devices, json);
    if (both || direction == EAudioDirection::Playback) audiolib_get_one_device_list(kPlayback, devices, json);
    json.EndObject();
    return {text.GetString(), text.GetSize()};
}

int audiolib_set_capture_device_by_index(int index) {
    return SelectByIndex(kCapture, index);
}

int audiolib_set_playback_device_by_index(int index) {
    return SelectByIndex(kPlayback, index);
}

int audiolib_set_capture_device_by_name(std::string_view name) {
    return SelectByName(kCapture, name);
}

int audiolib_set_playback_device_by_name(std::string_view name) {
    return SelectByName(kPlayback, name);
}

int audiolib_get_capture_device() {
    return AudioInfo::Instance()->captureDevice;
}

int audiolib_get_playback_device() {
    return AudioInfo::Instance()->playbackDevice;
}
