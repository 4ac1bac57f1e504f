/// Takes over every row of the codec table for as long as it lives, so that a simulated client costs almost nothing.
///
/// An encoder made meanwhile encodes the configured input file once, in the background, and then sends those blocks
/// in a loop whatever it is given. A decoder decodes until it has learnt how long a unit is, and from then on gives
/// that many samples of the value 1. Both may outlive this object. Any thread.
#pragma once

#include <list>
#include <memory>

#include "media/codecs/codec_table.h"

class SimulAudioCodec {
public:
    SimulAudioCodec();

    /// The mean magnitude of the block that the oldest encoder sends next; 0 without one.
    int GetLevel() const;

    /// The levels of the live encoders, which each shares with this object.
    struct Levels;

private:
    std::shared_ptr<Levels> levels_;
    std::list<CodecReplacement> replacements_;
};
