/*
 * Both entry points run the same steps: parse the frame, put a copy of its media section at the
 * front of the history, write XOR sections of older frames behind the audio, and rewrite the
 * prefix once their number is known. Calls must follow sending order, because a history index is a
 * distance in packets.
 */
#include "media/recovery/redundancy_generator.h"

#include <algorithm>

#include "media/recovery/redundancy_format.h"

namespace {

/// A frame must still fit its buffer once the cipher has added its leading block and its padding.
constexpr std::size_t kCipherOverhead = 32;
constexpr std::size_t kMaxDatagramSize = kFrameCapacity - kCipherOverhead;

int NumberAndExtend(RedundancyGenerator& generator, ivp_frame_& frame, std::size_t layers) {
    const auto parsed = RedundantFrame::Parse(frame.Datagram());
    // A rejected frame leaves the history and the sequence untouched.
    if (!parsed || kMediaSectionOffset + parsed->media.size() < kMediaHeaderSize) return -1;

    auto& history = generator.history;
    // The oldest buffer comes to the front and is refilled, which reuses its reserved capacity.
    std::rotate(history.begin(), history.end() - 1, history.end());
    history.front().assign(parsed->media.begin(), parsed->media.end());

    std::size_t end = kMediaSectionOffset + parsed->media.size();
    std::size_t count = 0;
    // With two layers, the third frame is the first that can carry section 1, the fifth the first
    // with section 2.
    for (std::size_t k = 1; k <= layers && !history[2 * k].empty(); ++k) {
        const auto room = std::span{frame.data}.first(kMaxDatagramSize).subspan(end);
        const std::size_t size = WriteRedundancySection(history[k], history[2 * k], room);
        if (size == 0) break;
        end += size;
        count = k;
    }
    WriteRedundantFramePrefix(frame.data, parsed->callNumber, ++generator.sequence, count, parsed->media.size());
    frame.length = frame.datagram_length = static_cast<std::uint32_t>(end);
    return static_cast<int>(count);
}

}  // namespace

std::unique_ptr<RedundancyGenerator> ivpmedia_rcvr_redundancy_generator_create(unsigned layers) {
    if (layers < 1 || layers > MediaHeader::kMaxRedundancyCount) return nullptr;
    auto generator = std::make_unique<RedundancyGenerator>();
    generator->layers = layers;
    // Section k reads index 2k, so 15 layers need indexes 0 to 30.
    generator->history.resize(2 * generator->layers + 1);
    for (auto& media : generator->history) media.reserve(kMaxMediaSectionSize);
    return generator;
}

int ivpmedia_rcvr_build_redundancy_packet(RedundancyGenerator& generator, ivp_frame_& frame) {
    return NumberAndExtend(generator, frame, generator.layers);
}

// Zero layers skip the loop, but later sections can still cover this frame.
int ivpmedia_rcvr_insert_redundancy_packet(RedundancyGenerator& generator, ivp_frame_& frame) {
    return NumberAndExtend(generator, frame, 0) < 0 ? -1 : 1;
}
