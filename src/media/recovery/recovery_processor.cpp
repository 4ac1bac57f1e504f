// Slots are addressed by age: 0 is the newest frame, and slot i the frame i packets older. Section k of slot s is
// therefore the XOR of slots s + k and s + 2k, and knowing one of the two gives the other.

#include "media/recovery/recovery_processor.h"

#include <algorithm>
#include <utility>

#include "foundation/bytes.h"

namespace {

using Slot = RecoveryProcessor::Slot;

constexpr unsigned kMinWindowSize = 3;
constexpr std::size_t kMinOperandSize = 2;
/// So many frames in a row from before the window mean that the window is wrong, not the frames.
constexpr int kTooLateRunLimit = 3;

int WindowSize(const RecoveryProcessor& processor) {
    return static_cast<int>(processor.window.size());
}

Slot& SlotAt(RecoveryProcessor& processor, int age) {
    return processor.window[(processor.newestIndex + static_cast<std::size_t>(age)) % processor.window.size()];
}

int SectionCount(RecoveryProcessor& processor, int age) {
    const Slot& slot = SlotAt(processor, age);
    return slot.frame ? static_cast<int>(slot.parsed.sectionCount) : 0;
}

/// Keeps a copy of a well-formed frame, and makes the frame itself available unless the slot already had it.
void Store(RecoveryProcessor& processor, int age, FramePtr frame) {
    Slot& slot = SlotAt(processor, age);
    const bool duplicate = slot.frame != nullptr;
    if (!duplicate) slot.frame = new_ivp_frame();
    std::ranges::copy(frame->Datagram(), slot.frame->data.begin());
    slot.frame->datagram_length = frame->datagram_length;
    slot.parsed = RedundantFrame::Parse(slot.frame->Datagram()).value_or(RedundantFrame{});
    if (duplicate) return;
    slot.available = std::move(frame);
    processor.oldestAvailable = std::max(processor.oldestAvailable, age);
}

/// The age of the frame with this sequence; negative when it is newer than the newest.
int ivpmedia_rcvr_get_relative_packet_position(const RecoveryProcessor& processor, std::uint8_t sequence) {
    return processor.started ? static_cast<std::int8_t>(processor.newestSequence - sequence) : 0;
}

/// A media section begins with the sender's frame counter, which has 16 bits to the sequence's 8.
std::uint16_t FrameCounterOf(const RedundantFrame& frame) {
    return ByteReader{frame.media}.U16Be();
}

/// Whether the window no longer stands where the sender does. After an outage of half the sequence's range, a few
/// seconds, new frames look too late or like duplicates, and would be dropped until the sequence has come round.
bool HasLostItsPlace(RecoveryProcessor& processor, const RedundantFrame& arrived) {
    const int age = ivpmedia_rcvr_get_relative_packet_position(processor, arrived.sequence);
    if (age >= WindowSize(processor)) return ++processor.tooLateRun >= kTooLateRunLimit;
    processor.tooLateRun = 0;
    if (age < 0) return false;
    const Slot& slot = SlotAt(processor, age);
    return slot.frame && FrameCounterOf(slot.parsed) != FrameCounterOf(arrived);
}

void Restart(RecoveryProcessor& processor) {
    for (auto& slot : processor.window) slot.frame.reset();
    processor.started = false;
    processor.tooLateRun = 0;
}

void Advance(RecoveryProcessor& processor, int steps) {
    for (int i = 0; i < std::min(steps, WindowSize(processor)); ++i) {
        processor.newestIndex = (processor.newestIndex + processor.window.size() - 1) % processor.window.size();
        SlotAt(processor, 0).frame.reset();
    }
}

/// Rebuilds the other operand of section `layer` of slot `source` from the `known` one, if it is missing and all that
/// it takes is there. Returns the number of frames rebuilt.
int ivpmedia_rcvr_reconstruct_packet(RecoveryProcessor& processor, int source, int layer, RedundancyOperand known) {
    if (source < 0 || source + 2 * layer >= WindowSize(processor) || layer > SectionCount(processor, source)) return 0;
    const bool nearKnown = known == RedundancyOperand::Near;
    const int target = source + (nearKnown ? 2 * layer : layer);
    const Slot& partner = SlotAt(processor, source + (nearKnown ? layer : 2 * layer));
    if (SlotAt(processor, target).frame || !partner.frame) return 0;

    const RedundantFrame& carrier = SlotAt(processor, source).parsed;
    const RedundancySection& section = carrier.sections[static_cast<std::size_t>(layer - 1)];
    if (std::min(section.nearSize, section.farSize) < kMinOperandSize) return 0;
    if (partner.parsed.media.size() != section.OperandSize(known)) return 0;

    const std::size_t size = section.OperandSize(nearKnown ? RedundancyOperand::Far : RedundancyOperand::Near);
    const auto sequence = static_cast<std::uint8_t>(carrier.sequence + source - target);
    auto frame = new_ivp_frame();
    frame->header_length = kMediaHeaderSize;
    frame->length = frame->datagram_length = static_cast<std::uint32_t>(kMediaSectionOffset + size);
    WriteRedundantFramePrefix(frame->data, carrier.callNumber, sequence, 0, size);
    XorPadded(section.data, partner.parsed.media, frame->Datagram().subspan(kMediaSectionOffset));
    Store(processor, target, std::move(frame));
    ++processor.statistics.packetsRecovered;
    return 1;
}

/// Two neighbours with equal layering unravel a burst behind them: each frame rebuilt is the key to a later one.
int ivpmedia_rcvr_process_2_packet_algorithm(RecoveryProcessor& processor, int newer) {
    int rebuilt = 0;
    for (int j = 2; j <= 2 * SectionCount(processor, newer) + 1; ++j) {
        rebuilt += ivpmedia_rcvr_reconstruct_packet(processor, newer + j % 2, j / 2, RedundancyOperand::Near);
    }
    return rebuilt;
}

/// The frame as the far operand of newer frames.
int ivpmedia_rcvr_process_1_packet_type_A_algorithm(RecoveryProcessor& processor, int age) {
    int rebuilt = 0;
    for (int k = 1; k <= SectionCount(processor, age); ++k) {
        rebuilt += ivpmedia_rcvr_reconstruct_packet(processor, age - 2 * k, k, RedundancyOperand::Far);
    }
    return rebuilt;
}

/// The frame as the near operand of newer frames.
int ivpmedia_rcvr_process_1_packet_type_B_algorithm(RecoveryProcessor& processor, int age) {
    int rebuilt = 0;
    for (int k = 1; k <= SectionCount(processor, age); ++k) {
        rebuilt += ivpmedia_rcvr_reconstruct_packet(processor, age - k, k, RedundancyOperand::Near);
    }
    return rebuilt;
}

/// The far operands of the frame's own sections.
int ivpmedia_rcvr_process_1_packet_type_C_algorithm(RecoveryProcessor& processor, int age) {
    int rebuilt = 0;
    for (int k = 1; k <= SectionCount(processor, age); ++k) {
        rebuilt += ivpmedia_rcvr_reconstruct_packet(processor, age, k, RedundancyOperand::Near);
    }
    return rebuilt;
}

/// The near operands of the frame's own sections, oldest first, since each is the far operand of a lower layer.
int ivpmedia_rcvr_process_1_packet_type_D_algorithm(RecoveryProcessor& processor, int age) {
    int rebuilt = 0;
    for (int k = SectionCount(processor, age); k >= 1; --k) {
        rebuilt += ivpmedia_rcvr_reconstruct_packet(processor, age, k, RedundancyOperand::Far);
    }
    return rebuilt;
}

/// Picks the algorithms by the neighbours of the frame that has just arrived. Their order matters.
int Recover(RecoveryProcessor& processor, int age) {
    const int sections = SectionCount(processor, age);
    if (sections == 0 || age == WindowSize(processor) - 1) return 0;

    const bool pairsWithOlder = SectionCount(processor, age + 1) == sections;
    if (pairsWithOlder || (age > 0 && SectionCount(processor, age - 1) == sections)) {
        const int rebuilt = ivpmedia_rcvr_process_2_packet_algorithm(processor, pairsWithOlder ? age : age - 1);
        return rebuilt + ivpmedia_rcvr_process_1_packet_type_A_algorithm(processor, age);
    }
    int rebuilt = ivpmedia_rcvr_process_1_packet_type_A_algorithm(processor, age);
    rebuilt += ivpmedia_rcvr_process_1_packet_type_B_algorithm(processor, age);
    rebuilt += ivpmedia_rcvr_process_1_packet_type_C_algorithm(processor, age);
    return rebuilt + ivpmedia_rcvr_process_1_packet_type_D_algorithm(processor, age);
}

}  // namespace

std::unique_ptr<RecoveryProcessor> ivpmedia_rcvr_recovery_processor_create(unsigned windowSize) {
    if (windowSize < kMinWindowSize) return nullptr;
    auto processor = std::make_unique<RecoveryProcessor>();
    processor->window.resize(windowSize);
    return processor;
}

int ivpmedia_rcvr_process_new_packet(RecoveryProcessor& processor, FramePtr frame) {
    while (ivpmedia_rcvr_retrieve_next_packet(processor)) continue;
    const auto parsed = frame ? RedundantFrame::Parse(frame->Datagram()) : std::nullopt;
    if (!parsed) return -1;
    if (HasLostItsPlace(processor, *parsed)) Restart(processor);

    auto& statistics = processor.statistics;
    int age = ivpmedia_rcvr_get_relative_packet_position(processor, parsed->sequence);
    if (age > 0) {
        ++statistics.packetsDisorderedRecovery;
        if (age >= WindowSize(processor)) {
            ++statistics.packetsTooLate;
            return 0;
        }
        // It may have been counted before a reset, or precede the first frame and never have been.
        if (!SlotAt(processor, age).frame && statistics.packetsMissing > 0) --statistics.packetsMissing;
    } else {
        if (age < 0) statistics.packetsMissing += static_cast<std::uint64_t>(-age - 1);
        Advance(processor, -age);
        processor.newestSequence = parsed->sequence;
        processor.started = true;
        age = 0;
    }
    Store(processor, age, std::move(frame));
    return 1 + Recover(processor, age);
}

FramePtr ivpmedia_rcvr_retrieve_next_packet(RecoveryProcessor& processor) {
    while (processor.oldestAvailable >= 0) {
        if (auto frame = std::move(SlotAt(processor, processor.oldestAvailable--).available)) return frame;
    }
    return nullptr;
}

RecoveryStatistics ivpmedia_rcvr_retrieve_stats(RecoveryProcessor& processor, bool reset) {
    return reset ? std::exchange(processor.statistics, {}) : processor.statistics;
}
