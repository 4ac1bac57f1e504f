/// The simulation's input file, encoded block by block. It is raw PCM at the codec's rate, without a header.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "media/codecs/codec.h"

struct EncodedBlock {
    std::optional<std::vector<std::uint8_t>> payload;  ///< Nothing when the encoder refused the block.
    int level = 0;                                     ///< The mean magnitude of its samples.
};

/// The level is left at 0.
EncodedBlock EncodeBlock(AudioEncoder& encoder, std::span<const std::int16_t> pcm, std::size_t capacity);

/// Nothing, with a log line, for a file that is missing, empty or unreadable.
std::optional<std::vector<std::int16_t>> ReadInputFile(const std::string& path);

/// Encodes a whole file on a thread of its own, which alone may use the encoder until it is done or destroyed.
class EncodeTask {
public:
    /// As many blocks as the samples fill at `blockSamples` each, which share the samples that are left over where
    /// the encoder takes the longer length. `capacity` is the room for one encoded block.
    EncodeTask(AudioEncoder& encoder, std::vector<std::int16_t> samples, std::size_t blockSamples,
               std::size_t capacity);

    bool IsDone() const { return done_; }
    /// Only once it is done.
    std::vector<EncodedBlock> TakeBlocks() { return std::move(blocks_); }

private:
    void Run(const std::stop_token& stop);

    AudioEncoder& encoder_;
    std::vector<std::int16_t> samples_;
    std::size_t blockSamples_;
    std::size_t capacity_;
    std::vector<EncodedBlock> blocks_;
    std::atomic<bool> done_ = false;
    std::jthread thread_;  ///< Last, so that it is joined first.
};
