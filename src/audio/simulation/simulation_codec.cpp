/*
 * Wraps the real encoders and decoders of the codec table in ones that skip nearly all coding
 * work. The constructor replaces the creators of the table's rows. An encoder made through them
 * loads the input file at its first frame, hands it to a background task and repeats one primed
 * block until the task's blocks can be adopted. A decoder asks the real one until it gets a unit,
 * then only repeats that unit's length. Encoders and the codec object share the list of levels,
 * from which GetLevel() reads the oldest entry.
 */
#include "audio/simulation/simulation_codec.h"

#include <algorithm>
#include <mutex>

#include "audio/simulation/encoded_file.h"
#include "client/settings/client_config.h"
#include "foundation/log.h"

// A list, because each encoder keeps an iterator to its own entry, which must stay valid while
// others are added or erased. The values are atomic since encoders write them without the mutex.
struct SimulAudioCodec::Levels {
    std::mutex mutex;  ///< Guards the list, but not its values.
    std::list<std::atomic<int>> oldestFirst;
};

namespace {

constexpr const char* kModule = "Collections";
/// What stands in for an input file that cannot be read.
constexpr std::size_t kSilenceSamples = 240000;
/// Rounds that let the encoder settle on the block which is sent until the file is ready.
constexpr int kPrimingRounds = 8;

// Sends from `blocks_`, which holds one block primed from live samples until the task is done, and
// the blocks of the file afterwards.
class SimulEncoder final : public AudioEncoder {
public:
    SimulEncoder(std::unique_ptr<AudioEncoder> real, std::shared_ptr<SimulAudioCodec::Levels> levels)
        : real_{std::move(real)}, levels_{std::move(levels)} {
        const std::lock_guard lock{levels_->mutex};
        // New entries go to the end, which keeps the front the oldest.
        level_ = levels_->oldestFirst.emplace(levels_->oldestFirst.end(), 0);
    }

    ~SimulEncoder() override {
        const std::lock_guard lock{levels_->mutex};
        levels_->oldestFirst.erase(level_);
    }

    int encode(std::span<const std::int16_t> pcm, std::span<std::uint8_t> out) override {
        // The size of this frame may become the block size for the whole file, so an empty one
        // must not reach Load().
        if (pcm.empty()) return kCodecRefused;
        std::string wanted = IClientConfig::Instance()->GetInputFile();
        // An unset `inputFile_` differs from every string, so the first call loads whatever path
        // is configured. A path changed during the call leads to a new load as well.
        if (inputFile_ != wanted)
            Load(std::move(wanted), pcm, out.size());
        else if (task_ && task_->IsDone())
            AdoptEncodedFile();

        const auto& payload = blocks_[position_].payload;
        if (!payload || payload->size() > out.size()) return kCodecRefused;
        std::copy(payload->begin(), payload->end(), out.begin());
        // Moving on after the copy makes the published level that of the block sent next. With
        // three blocks the positions run 0, 1, 2, 0.
        MoveTo((position_ + 1) % blocks_.size());
        return static_cast<int>(payload->size());
    }

    bool accepts(std::size_t samples) const override { return real_->accepts(samples); }
    bool has_silence_test() const override { return true; }

private:
    void Load(std::string path, std::span<const std::int16_t> pcm, std::size_t capacity) {
        // The old task goes first, because it uses `real_`, which the priming rounds below call on
        // this thread.
        task_.reset();
        auto samples = ReadInputFile(path).value_or(std::vector<std::int16_t>(kSilenceSamples));
        inputFile_ = std::move(path);

        // Each round overwrites the one slot, so only the last result is kept. Until MoveTo(0),
        // `position_` may still point beyond it, left over from a longer list.
        blocks_.resize(1);
        for (int round = 0; round < kPrimingRounds; ++round) blocks_[0] = EncodeBlock(*real_, pcm, capacity);
        MoveTo(0);

        // With less than one whole frame, such as 100 samples against a frame of 160, no task is
        // started and the primed block goes on being sent.
        if (samples.size() < pcm.size()) return;
        FC_LOG(4, kModule, "Encode - Launched encoding for " << std::span{samples}.size_bytes());
        task_.emplace(*real_, std::move(samples), pcm.size(), capacity);
    }

    // Called from encode(), so `blocks_` changes only on the thread that sends from it and needs
    // no lock.
    void AdoptEncodedFile() {
        blocks_ = task_->TakeBlocks();
        task_.reset();
        MoveTo(0);
        FC_LOG(4, kModule, "Encode - Encode completed with " << blocks_.size() << " blocks");
    }

    void MoveTo(std::size_t position) {
        position_ = position;
        *level_ = blocks_[position_].level;
    }

    std::unique_ptr<AudioEncoder> real_;
    std::shared_ptr<SimulAudioCodec::Levels> levels_;
    std::list<std::atomic<int>>::iterator level_;
    std::optional<std::string> inputFile_;  ///< Where the blocks come from.
    std::vector<EncodedBlock> blocks_;
    std::size_t position_ = 0;
    std::optional<EncodeTask> task_;  ///< After `real_`, which it uses.
};

class SimulDecoder final : public AudioDecoder {
public:
    explicit SimulDecoder(std::unique_ptr<AudioDecoder> real) : real_{std::move(real)} {}

    DecodeResult decode(std::span<const std::uint8_t> payload, std::span<std::int16_t> out) override {
        if (unit_.samples < 1) {
            if (first_) FC_LOG(4, kModule, "Decode First decode to figure out output length");
            unit_ = real_->decode(payload, out);
            // The first outcome is logged whatever it is, later ones only on success, so a stream
            // that keeps failing does not flood the log.
            if (first_ || unit_.samples > 0) {
                FC_LOG(4, kModule,
                       "Decode will use " << (unit_.samples > 0 ? unit_.samples * 2 : unit_.samples) << " bytes");
            }
            first_ = false;
            // Hands on the real decoder's zero or error; as `unit_` stays below one sample, the
            // next call tries again.
            if (unit_.samples < 1) return {unit_.samples};
        }
        // Neither count may exceed what this call offers: a unit of 160 samples and 20 bytes,
        // given room for 80 samples and a payload of 12 bytes, reports 80 and 12. Even the call
        // that decoded for real has its samples overwritten.
        const auto filled = out.first(std::min<std::size_t>(unit_.samples, out.size()));
        std::fill(filled.begin(), filled.end(), 1);
        return {static_cast<int>(filled.size()), std::min(unit_.consumed, payload.size())};
    }

private:
    std::unique_ptr<AudioDecoder> real_;
    DecodeResult unit_;
    bool first_ = true;
};

}  // namespace

SimulAudioCodec::SimulAudioCodec() : levels_{std::make_shared<Levels>()} {
    // The creators it returns hold copies of the real creators and of the shared list, not `this`,
    // so what they make does not depend on this object. A null from a real creator is passed on
    // unwrapped.
    const auto simulate = [this](const CodecCreators& real) {
        return CodecCreators{[create = real.enc_create, levels = levels_](const ivpcodecs_codec_config_* config) {
                                 auto encoder = create(config);
                                 return encoder ? std::make_unique<SimulEncoder>(std::move(encoder), levels) : nullptr;
                             },
                             [create = real.dec_create](const ivpcodecs_codec_config_* config) {
                                 auto decoder = create(config);
                                 return decoder ? std::make_unique<SimulDecoder>(std::move(decoder)) : nullptr;
                             }};
    };
    for (const AudioCodec& row : ivp_audiocodec_all_codecs()) replacements_.emplace_back(row, simulate);
}

int SimulAudioCodec::GetLevel() const {
    // Keeps the oldest encoder from erasing its entry while it is read.
    const std::lock_guard lock{levels_->mutex};
    return levels_->oldestFirst.empty() ? 0 : levels_->oldestFirst.front().load();
}
