#include "audio/simulation/encoded_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "audio/magnitude.h"
#include "foundation/log.h"

namespace {

constexpr const char* kModule = "Collections";
constexpr std::size_t kWarmUpBlocks = 8;

/// The file is spread over as many blocks as it fills at the live length, in whole samples, so that a short file loses
/// no more than a few samples at its end. An encoder that takes only certain lengths keeps the live one, and the tail
/// is dropped.
std::size_t SpreadLength(const AudioEncoder& encoder, std::size_t samples, std::size_t liveSamples) {
    const std::size_t blocks = samples / liveSamples;
    if (blocks == 0) return liveSamples;
    const std::size_t spread = samples / blocks;
    return encoder.accepts(spread) ? spread : liveSamples;
}

}  // namespace

EncodedBlock EncodeBlock(AudioEncoder& encoder, std::span<const std::int16_t> pcm, std::size_t capacity) {
    std::vector<std::uint8_t> room(capacity);
    const int size = encoder.encode(pcm, room);
    if (size < 0) return {};
    return {std::vector(room.begin(), room.begin() + size)};
}

std::optional<std::vector<std::int16_t>> ReadInputFile(const std::string& path) {
    std::ifstream file{path, std::ios::binary};
    if (!file) {
        FC_LOG(2, kModule, "ReadInputFile - IO error - fopen file (" << path << ")");
        return std::nullopt;
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size == 0) {
        FC_LOG(2, kModule, "ReadInputFile - IO error - could not read file size (" << path << ")");
        return std::nullopt;
    }
    std::vector<std::int16_t> samples(size / sizeof(std::int16_t));
    if (!file.read(reinterpret_cast<char*>(samples.data()), std::ssize(samples) * 2)) {
        FC_LOG(2, kModule,
               "ReadInputFile - IO error - Could not completely read from file (" << path
                                                                                  << "). Size read: " << file.gcount());
        return std::nullopt;
    }
    return samples;
}

EncodeTask::EncodeTask(AudioEncoder& encoder, std::vector<std::int16_t> samples, std::size_t blockSamples,
                       std::size_t capacity)
    : encoder_{encoder},
      samples_{std::move(samples)},
      blockSamples_{SpreadLength(encoder, samples_.size(), blockSamples)},
      capacity_{capacity},
      blocks_(samples_.size() / blockSamples),
      thread_{[this](const std::stop_token& stop) { Run(stop); }} {}

void EncodeTask::Run(const std::stop_token& stop) {
    const auto encodeFrom = [&](std::size_t first) {
        for (std::size_t i = first; i < blocks_.size() && !stop.stop_requested(); ++i) {
            const auto pcm = std::span{samples_}.subspan(i * blockSamples_, blockSamples_);
            blocks_[i] = EncodeBlock(encoder_, pcm, capacity_);
            blocks_[i].level = static_cast<int>(MeanMagnitude(pcm));
        }
    };
    // The end of the file first: the encoder then enters the first block as it will on every later round of the loop.
    encodeFrom(blocks_.size() - std::min(blocks_.size(), kWarmUpBlocks));
    encodeFrom(0);
    done_ = true;
}
