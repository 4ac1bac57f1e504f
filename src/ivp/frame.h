#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "foundation/clock.h"

/// Size of every frame's buffer, and so of the longest datagram.
inline constexpr std::uint32_t kFrameCapacity = 5888;
inline constexpr std::uint32_t kFullFrameHeaderSize = 14;
inline constexpr std::uint32_t kMediaHeaderSize = 17;

/// The handle of one call: the peer's IPv4 address, UDP port and call number. 0 is no call.
using ConnectionToken = std::uint64_t;

/// What is known about the bytes in a frame. A frame from a pool has all of it at zero.
struct FrameInfo {
    std::uint16_t callno = 0;             ///< Local number of the call that the frame belongs to.
    std::uint32_t datagram_length = 0;    ///< Valid bytes, as received or exactly as they will be sent.
    std::uint32_t length = 0;             ///< Valid bytes as the media engine sees them, header included.
    std::uint32_t header_length = 0;      ///< `kFullFrameHeaderSize` or `kMediaHeaderSize`.
    std::uint32_t media_read_offset = 0;  ///< Bytes of the payload that a reader has consumed.
    bool encrypted = false;               ///< The buffer holds the enciphered form.
    bool deciphered = false;              ///< It arrived enciphered, and the buffer holds its plain form.
    ConnectionToken token = 0;            ///< The sender of a received frame.

    // Retransmission of an outgoing full frame.
    int retries = 0;
    std::chrono::milliseconds retry_interval{0};
    SteadyClock::time_point retry_due_timestamp{};

    // Header fields of an outgoing full frame, which the buffer no longer shows once it is enciphered.
    std::uint8_t type = 0;
    std::uint8_t subclass = 0;
    std::uint32_t timestamp = 0;
    std::uint8_t oseq = 0;
    std::uint8_t iseq = 0;
};

/// One datagram, or one block of PCM behind room for a media header. Held through a `FramePtr`.
///
/// A frame may pass from thread to thread, but only one uses its contents at a time.
struct ivp_frame_ : FrameInfo {
    static constexpr std::uint32_t capacity = kFrameCapacity;

    /// The bytes that travel: up to `datagram_length`.
    std::span<std::uint8_t> Datagram() { return {data.data(), datagram_length}; }
    std::span<const std::uint8_t> Datagram() const { return {data.data(), datagram_length}; }

    /// The bytes from `header_length` to `length`. On a received frame `length` starts as the datagram's.
    std::span<std::uint8_t> Payload() { return {data.data() + header_length, PayloadSize()}; }
    std::span<const std::uint8_t> Payload() const { return {data.data() + header_length, PayloadSize()}; }
    std::size_t PayloadSize() const { return length > header_length ? length - header_length : 0; }

    /// All the room behind a media header, to be filled before `SetMediaSize`.
    std::span<std::uint8_t> MediaSpace() { return std::span{data}.subspan(kMediaHeaderSize); }
    std::span<std::int16_t> SampleSpace() {
        return {reinterpret_cast<std::int16_t*>(MediaSpace().data()), MediaSpace().size() / sizeof(std::int16_t)};
    }

    /// The payload of a media frame as PCM in host byte order.
    std::span<std::int16_t> Samples() { return SampleSpace().first(PayloadSize() / sizeof(std::int16_t)); }

    /// Makes this a media frame with `bytes` (at most `MediaSpace().size()`) behind its header.
    void SetMediaSize(std::size_t bytes) {
        header_length = kMediaHeaderSize;
        length = datagram_length = kMediaHeaderSize + static_cast<std::uint32_t>(bytes);
    }

    /// Shifts `data` so that the samples behind the odd-sized media header are aligned.
    alignas(16) std::array<std::uint8_t, 32 - kMediaHeaderSize> sampleAlignment{};
    std::array<std::uint8_t, kFrameCapacity> data{};

    /// Where a frame goes when its last holder lets go.
    enum class Home : std::uint8_t { Pool, Heap, CallersBlock };

    // For the pools and `ivp_frame_list_` alone.
    std::atomic<std::uint32_t> access_count{0};
    Home home = Home::Pool;
    ivp_frame_* prev = nullptr;
    ivp_frame_* next = nullptr;
};

/// Drops one holder and returns how many remain. The last one's call puts the frame in the calling thread's pool.
/// `FramePtr` does this by itself. Any thread.
std::uint32_t destroy_ivp_frame(ivp_frame_* frame);

struct FrameReleaser {
    void operator()(ivp_frame_* frame) const { destroy_ivp_frame(frame); }
};

/// One hold on a frame. A function that takes a `FramePtr` takes the frame over; one that takes a reference borrows it.
using FramePtr = std::unique_ptr<ivp_frame_, FrameReleaser>;

/// Takes a frame from the calling thread's pool; never null. The buffer keeps what its last user left there.
///
/// Any thread. Locks once in 15 calls, and allocates only while more frames are held than ever before.
FramePtr new_ivp_frame();

/// A second hold on a frame that is already held. Any thread.
FramePtr ivp_frame_increase_access_count(ivp_frame_& frame);
