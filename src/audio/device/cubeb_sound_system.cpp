#include <cubeb/cubeb.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "audio/device/sound_system.h"

namespace {

constexpr const char* kClientName = "niclient";
constexpr std::uint32_t kLatencyMs = 20;

using Context = std::unique_ptr<cubeb, void (*)(cubeb*)>;

/// Every listing and every stream makes a connection of its own, so none can be left over from a server that has
/// since gone away. Null without a sound system.
Context Connect() {
    cubeb* context = nullptr;
    return {cubeb_init(&context, kClientName, nullptr) == CUBEB_OK ? context : nullptr, cubeb_destroy};
}

std::string Text(const char* text) {
    return text ? text : "";
}

class DeviceCollection {
public:
    explicit DeviceCollection(cubeb* context) : context_{context} {
        const auto both = static_cast<cubeb_device_type>(CUBEB_DEVICE_TYPE_INPUT | CUBEB_DEVICE_TYPE_OUTPUT);
        if (cubeb_enumerate_devices(context_, both, &collection_) != CUBEB_OK) collection_ = {};
    }
    DeviceCollection(const DeviceCollection&) = delete;
    DeviceCollection& operator=(const DeviceCollection&) = delete;
    ~DeviceCollection() {
        if (collection_.device) cubeb_device_collection_destroy(context_, &collection_);
    }

    std::span<const cubeb_device_info> All() const { return {collection_.device, collection_.count}; }

    /// Null, which is the default device, for an id that no device has.
    cubeb_devid Find(const std::optional<std::string>& id, cubeb_device_type type) const {
        if (!id || id->empty()) return nullptr;
        for (const auto& device : All()) {
            if ((device.type & type) != 0 && Text(device.device_id) == *id) return device.devid;
        }
        return nullptr;
    }

private:
    cubeb* context_;
    cubeb_device_collection collection_{};
};

class CubebStream final : public SoundStream {
public:
    CubebStream(Context context, SoundStreamListener& listener) : context_{std::move(context)}, listener_{listener} {}

    ~CubebStream() override {
        if (!stream_) return;
        Stop();
        cubeb_stream_destroy(stream_);
    }

    bool Open(const SoundStreamParams& params) {
        const auto rate = static_cast<std::uint32_t>(params.sampleRate);
        cubeb_stream_params format{CUBEB_SAMPLE_S16NE, rate, 1, CUBEB_LAYOUT_MONO, CUBEB_STREAM_PREF_NONE};
        const DeviceCollection devices{context_.get()};
        cubeb_stream* stream = nullptr;
        const int result = cubeb_stream_init(
            context_.get(), &stream, kClientName, devices.Find(params.capture, CUBEB_DEVICE_TYPE_INPUT),
            params.capture ? &format : nullptr, devices.Find(params.playback, CUBEB_DEVICE_TYPE_OUTPUT),
            params.playback ? &format : nullptr, rate * kLatencyMs / 1000, OnData, OnState, this);
        if (result == CUBEB_OK) stream_ = stream;
        return stream_ != nullptr;
    }

    bool Start() override {
        started_ = true;
        return cubeb_stream_start(stream_) == CUBEB_OK;
    }

    /// Not every backend has finished its last callback when it returns, hence the two flags.
    void Stop() override {
        if (started_.exchange(false)) cubeb_stream_stop(stream_);
        while (inCallback_) std::this_thread::yield();
    }

private:
    static long OnData(cubeb_stream* /*stream*/, void* user, const void* input, void* output, long frames) {
        auto& self = *static_cast<CubebStream*>(user);
        const auto count = static_cast<std::size_t>(frames);
        const std::span captured{static_cast<const std::int16_t*>(input), input ? count : 0};
        const std::span toPlay{static_cast<std::int16_t*>(output), output ? count : 0};
        self.inCallback_ = true;
        if (self.started_) {
            self.listener_.OnAudio(captured, toPlay);
        } else {
            std::fill(toPlay.begin(), toPlay.end(), 0);
        }
        self.inCallback_ = false;
        return frames;
    }

    static void OnState(cubeb_stream* /*stream*/, void* user, cubeb_state state) {
        if (state == CUBEB_STATE_ERROR) static_cast<CubebStream*>(user)->listener_.OnError();
    }

    Context context_;
    SoundStreamListener& listener_;
    cubeb_stream* stream_ = nullptr;
    std::atomic<bool> started_ = false;
    std::atomic<bool> inCallback_ = false;
};

class CubebSoundSystem final : public SoundSystem {
public:
    std::vector<SoundDevice> Devices() override {
        const Context context = Connect();
        if (!context) return {};
        const DeviceCollection collection{context.get()};
        std::vector<SoundDevice> devices;
        for (const auto& device : collection.All()) {
            if (device.state == CUBEB_DEVICE_STATE_DISABLED) continue;
            const auto channels = static_cast<int>(device.max_channels);
            devices.push_back({.id = Text(device.device_id),
                               .name = Text(device.friendly_name ? device.friendly_name : device.device_id),
                               .driver = Text(cubeb_get_backend_id(context.get())),
                               .inputChannels = (device.type & CUBEB_DEVICE_TYPE_INPUT) != 0 ? channels : 0,
                               .outputChannels = (device.type & CUBEB_DEVICE_TYPE_OUTPUT) != 0 ? channels : 0});
        }
        return devices;
    }

    std::unique_ptr<SoundStream> Open(const SoundStreamParams& params, SoundStreamListener& listener) override {
        Context context = Connect();
        if (!context) return nullptr;
        auto stream = std::make_unique<CubebStream>(std::move(context), listener);
        return stream->Open(params) ? std::move(stream) : nullptr;
    }
};

}  // namespace

std::unique_ptr<SoundSystem> CreateCubebSoundSystem() {
    return std::make_unique<CubebSoundSystem>();
}
