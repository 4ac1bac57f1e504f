/*
 * Builds the track of one remote sender, then feeds that sender's frames into it. Creation settles
 * the route: raw frames get no buffer, other audio gets a jitter buffer that holds the decoder, or
 * in peer-to-peer mode a decoder may sit in front of the buffer. Later frames follow the route
 * that the track's pointers show, without asking for the mode again.
 */
#include "media/receive/track.h"

#include <ios>
#include <utility>

#include "foundation/log.h"
#include "ivp/media_frame.h"

namespace {

std::optional<PayloadDecoder> CreateDecoder(std::uint32_t userId, const ap_path_& path) {
    std::unique_ptr<Resampler> resampler;
    if (!path.CreateResampler(MediaDirection::Incoming, resampler)) return std::nullopt;
    std::unique_ptr<AudioDecoder> decoder;
    // A path without a codec leaves the decoder null, which is no failure; a codec that makes none
    // is.
    if (path.codec) {
        decoder = path.codec->dec_create(path.CodecConfig());
        FC_LOG(16, "Collections", "ap: Create Decoder " << decoder.get() << " for user id: " << userId);
        if (!decoder) return std::nullopt;
    }
    return PayloadDecoder{std::move(decoder), std::move(resampler)};
}

}  // namespace

std::optional<ap_track_> ap_track_::Create(const MediaHeader& header, const ap_path_& path, bool p2p) {
    ap_track_ track{.userId = path.rawFrames ? 0 : header.userId};
    if (path.rawFrames) {
        FC_LOG(8, "Collections", "ap-write: NO jitter buffer created");
        return track;
    }

    auto decoder = CreateDecoder(header.userId, path);
    FC_LOG(4, "Collections",
           "ap: Will Create Jitter() u_id=" << std::hex << header.userId << std::dec << " nq=" << +header.networkQuality
                                            << " u_type=" << +header.userType);
    if (!decoder) {
        FC_LOG(4, "Collections", "ap: FAILED to CREATE jitter buffer !!");
        return std::nullopt;
    }
    // The exchange leaves an empty decoder for the jitter buffer, so audio decoded on arrival is
    // not decoded again on reading.
    if (p2p && !decoder->PassesThrough()) {
        track.arrivalDecoder = std::make_unique<PayloadDecoder>(std::exchange(*decoder, PayloadDecoder{}));
    }
    track.jitterBuffer =
        ivpmedia_jitter_bf_create(path.jitter, path.frameDuration, path.bytesPerMs, std::move(*decoder), p2p);
    FC_LOG(8, "Collections", "ap-write: jitter buffer created");
    return track;
}

void assign_frame_to_track(ap_track_& track, FramePtr frame, std::uint16_t frameCounter) {
    if (!track.jitterBuffer) {
        track.pendingFrame = std::move(frame);
        return;
    }
    // A frame without payload skips the decoder and is written as it came; when decoding gives
    // nothing, nothing is written.
    if (track.arrivalDecoder && frame->PayloadSize() > 0) {
        frame = track.arrivalDecoder->DecodeFrame(*frame);
        track.arrivalDecoder->ReportRefusals();
    }
    if (frame) ivpmedia_jitter_bf_write(*track.jitterBuffer, std::move(frame), frameCounter);
}
