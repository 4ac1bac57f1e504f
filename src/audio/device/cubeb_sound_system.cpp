/*
 * Lists sound devices and opens streams through cubeb. A stream holds one cubeb stream for each
 * direction asked for. With both, the capture callback pushes into a queue, and the playback
 * callback pops from it and calls the listener with both spans; with one direction, its callback
 * calls the listener directly and the other span is empty. Start and Stop steer the callbacks
 * through atomic flags, and destruction stops the streams before it releases what they use.
 */
#include <cubeb/cubeb.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

#include "audio/device/capture_queue.h"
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
    // Keeps only a bare pointer, so the context must outlive the collection. A failed enumeration
    // leaves it empty: All gives nothing, Find gives the default device, and the destructor has
    // nothing to release.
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
    cubeb_devid Find(const std::string& id, cubeb_device_type type) const {
        if (id.empty()) return nullptr;
        for (const auto& device : All()) {
            // The direction must match too, so an id known only as an output is not found when an
            // input is sought.
            if ((device.type & type) != 0 && Text(device.device_id) == id) return device.devid;
        }
        return nullptr;
    }

private:
    cubeb* context_;
    cubeb_device_collection collection_{};
};

/// Each direction is a cubeb stream of its own. A duplex stream would play all that piled up during a stall, and so
/// stay late by the length of every stall for the rest of the call.
class CubebStream final : public SoundStream {
public:
    CubebStream(Context context, int sampleRate, SoundStreamListener& listener)
        : context_{std::move(context)}, sampleRate_{sampleRate}, listener_{listener} {}

    ~CubebStream() override { Stop(); }

    // The queue is made before the streams because their callbacks choose their path by whether it
    // exists. The device list lives until both streams have been created, as the handles come from
    // it. If capture fails, playback is not tried.
    bool Open(const SoundStreamParams& params) {
        const DeviceCollection devices{context_.get()};
        if (params.capture && params.playback) queue_.emplace(sampleRate_);
        return (!params.capture || Add(true, devices.Find(*params.capture, CUBEB_DEVICE_TYPE_INPUT))) &&
               (!params.playback || Add(false, devices.Find(*params.playback, CUBEB_DEVICE_TYPE_OUTPUT)));
    }

    bool Start() override {
        // Set before the streams run, or the first callbacks would drop what they captured and
        // play silence. It stays set when a stream fails to start, so that Stop still halts one
        // that did.
        started_ = true;
        return std::all_of(streams_.begin(), streams_.end(),
                           [](const Stream& stream) { return cubeb_stream_start(stream.get()) == CUBEB_OK; });
    }

    /// Not every backend has finished its last callback when it returns, hence the two flags.
    void Stop() override {
        // A second call, such as the destructor's after an explicit stop, ends here.
        if (!started_.exchange(false)) return;
        for (const Stream& stream : streams_) cubeb_stream_stop(stream.get());
        while (inListener_) std::this_thread::yield();
    }

private:
    using Stream = std::unique_ptr<cubeb_stream, void (*)(cubeb_stream*)>;

    // One direction gets the device and the format, and the other gets null for both, which leaves
    // it out of the cubeb stream. The latency is passed in frames: 48000 Hz and 20 ms make 960.
    bool Add(bool capture, cubeb_devid device) {
        const auto rate = static_cast<std::uint32_t>(sampleRate_);
        cubeb_stream_params format{CUBEB_SAMPLE_S16NE, rate, 1, CUBEB_LAYOUT_MONO, CUBEB_STREAM_PREF_NONE};
        cubeb_stream* stream = nullptr;
        const int result =
            cubeb_stream_init(context_.get(), &stream, kClientName, capture ? device : nullptr,
                              capture ? &format : nullptr, capture ? nullptr : device, capture ? nullptr : &format,
                              rate * kLatencyMs / 1000, capture ? OnCaptured : OnPlayback, OnState, this);
        if (result == CUBEB_OK) streams_.emplace_back(stream, cubeb_stream_destroy);
        return result == CUBEB_OK;
    }

    // Samples that arrive while the stream is not started are not queued, so they cannot come out
    // late after the next start. All frames are reported as handled, since cubeb takes a smaller
    // number as the end of the stream.
    static long OnCaptured(cubeb_stream* /*stream*/, void* user, const void* input, void* /*output*/, long frames) {
        auto& self = *static_cast<CubebStream*>(user);
        const std::span captured{static_cast<const std::int16_t*>(input), input ? static_cast<std::size_t>(frames) : 0};
        if (!self.queue_) {
            self.CallListener(captured, {});
        } else if (self.started_) {
            self.queue_->Push(captured);
        }
        return frames;
    }

    // Works in pieces that fit the fixed buffer: 5000 frames go as 2048, 2048 and 904. With a
    // queue, each piece pops as many samples as it plays, which gives the listener spans of equal
    // length.
    static long OnPlayback(cubeb_stream* /*stream*/, void* user, const void* /*input*/, void* output, long frames) {
        auto& self = *static_cast<CubebStream*>(user);
        std::span toPlay{static_cast<std::int16_t*>(output), static_cast<std::size_t>(frames)};
        while (!toPlay.empty()) {
            const auto piece = toPlay.first(std::min(toPlay.size(), self.captured_.size()));
            const auto captured = std::span{self.captured_}.first(self.queue_ ? piece.size() : 0);
            if (self.queue_) self.queue_->Pop(captured);
            self.CallListener(captured, piece);
            toPlay = toPlay.subspan(piece.size());
        }
        return frames;
    }

    // Not held back by the flags, so an error can reach the listener even when the stream is
    // stopped, until the stream is destroyed.
    static void OnState(cubeb_stream* /*stream*/, void* user, cubeb_state state) {
        if (state == CUBEB_STATE_ERROR) static_cast<CubebStream*>(user)->listener_.OnError();
    }

    // The order of the flags matters. This raises inListener_ and then reads started_, while Stop
    // clears started_ and then reads inListener_. So either this sees the stop and plays silence,
    // or Stop sees the call and waits for it.
    void CallListener(std::span<const std::int16_t> captured, std::span<std::int16_t> toPlay) {
        inListener_ = true;
        if (started_) {
            listener_.OnAudio(captured, toPlay);
        } else {
            std::fill(toPlay.begin(), toPlay.end(), 0);
        }
        inListener_ = false;
    }

    // First, so that it is destroyed after the streams that were made from it.
    Context context_;
    int sampleRate_;
    SoundStreamListener& listener_;
    std::optional<CaptureQueue> queue_;  ///< Only with both directions.
    // Scratch space of the playback callback, kept here so that the callback need not allocate.
    std::array<std::int16_t, 2048> captured_{};
    std::atomic<bool> started_ = false;
    std::atomic<bool> inListener_ = false;
    std::vector<Stream> streams_;  ///< Last, so that the callbacks end before what they use.
};

class CubebSoundSystem final : public SoundSystem {
public:
    std::vector<SoundDevice> Devices() override {
        const Context context = Connect();
        if (!context) return {};
        // Declared after the context and so destroyed before it, as its destructor still uses the
        // context.
        const DeviceCollection collection{context.get()};
        std::vector<SoundDevice> devices;
        for (const auto& device : collection.All()) {
            if (device.state == CUBEB_DEVICE_STATE_DISABLED) continue;
            const auto channels = static_cast<int>(device.max_channels);
            devices.push_back({.id = Text(device.device_id),
                               .name = Text(device.friendly_name ? device.friendly_name : device.device_id),
                               .driver = Text(cubeb_get_backend_id(context.get())),
                               .inputChannels = (device.type & CUBEB_DEVICE_TYPE_INPUT) != 0 ? channels : 0,
                               .outputChannels = (device.type & CUBEB_DEVICE_TYPE_OUTPUT) != 0 ? channels : 0,
                               .formats = static_cast<unsigned>(device.format),
                               .preferred = device.preferred != CUBEB_DEVICE_PREF_NONE});
        }
        return devices;
    }

    std::unique_ptr<SoundStream> Open(const SoundStreamParams& params, SoundStreamListener& listener) override {
        Context context = Connect();
        if (!context) return nullptr;
        auto stream = std::make_unique<CubebStream>(std::move(context), params.sampleRate, listener);
        // On failure the half-open stream is destroyed here, along with its connection and
        // whichever direction did open.
        return stream->Open(params) ? std::move(stream) : nullptr;
    }
};

}  // namespace

std::unique_ptr<SoundSystem> CreateCubebSoundSystem() {
    return std::make_unique<CubebSoundSystem>();
}
