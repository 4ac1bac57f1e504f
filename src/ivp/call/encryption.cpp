/*
 * Gives a call its key and turns its frames into enciphered or plain form. Both directions write
 * into a new frame that takes over the old one's `FrameInfo`; `ClearBytes` picks how much of its
 * start stays clear. `cipher` serves full frames and all deciphering, while `mediaCipher` is a
 * second object with the same key, so that the thread sending media shares no cipher with the IVP
 * thread.
 */
#include "ivp/call/encryption.h"

#include "foundation/log.h"
#include "foundation/logging/log_throttle.h"
#include "ivp/call/processor.h"

namespace {

constexpr std::uint32_t kMatrixMediaClearBytes = 2;

/// A peer may name a key that is none, and then send one enciphered frame after another.
LogThrottle badKeyLines;

bool IsFullFrame(const ivp_frame_& frame) {
    // The first byte is the high half of the first 16-bit word: 0x80 becomes 0x8000 before the
    // test.
    return (frame.data[0] << 8 & kFullFrameBit) != 0;
}

std::uint32_t ClearBytes(const ivp_processor_& call, const ivp_frame_& frame) {
    if (IsFullFrame(frame)) return kFullFrameClearBytes;
    return call.IsMatrix() ? kMatrixMediaClearBytes : kMediaHeaderSize;
}

/// An empty frame that stands for the same datagram.
FramePtr NewFormOf(const ivp_frame_& frame, bool encrypted) {
    auto other = new_ivp_frame();
    static_cast<FrameInfo&>(*other) = frame;
    other->encrypted = encrypted;
    other->deciphered = !encrypted;
    return other;
}

}  // namespace

bool ivp_processor_enable_encryption(ivp_processor_& call, std::string_view hexKey, bool setEncrypted) {
    call.cipher = FrameCipher::Create(hexKey);
    if (setEncrypted) {
        call.encrypted = true;
        call.mediaCipher = FrameCipher::Create(hexKey);
    }
    // Without `setEncrypted` a missing `mediaCipher` is no failure, since such a call only
    // deciphers.
    if (call.cipher && (call.mediaCipher || !setEncrypted)) return true;

    if (FrameCipher::IsKey(hexKey)) {
        FC_LOG(2, kCallLogModule, "ivpmedia_enable_encryption - encryption creation FAILED!");
    } else {
        FC_LOG_THROTTLED(badKeyLines, 4, kCallLogModule, "ivpmedia_enable_encryption - set key FAILED!");
    }
    return false;
}

void ivp_processor_disable_encryption(ivp_processor_& call) {
    call.encrypted = false;
    call.cipher.reset();
    call.mediaCipher.reset();
}

bool ivp_processor_encrypt(ivp_processor_& call, FramePtr& frame) {
    if (!call.encrypted) return true;
    const auto plain = std::move(frame);
    const auto& cipher = IsFullFrame(*plain) ? call.cipher : call.mediaCipher;
    // `plain` has taken the frame over, so this return leaves the caller's pointer null and
    // nothing goes out in clear.
    if (!cipher) return false;

    auto enciphered = NewFormOf(*plain, true);
    enciphered->datagram_length = cipher->Encrypt(plain->Datagram(), ClearBytes(call, *plain), enciphered->data);
    if (enciphered->datagram_length == 0) return false;
    frame = std::move(enciphered);
    return true;
}

FramePtr ivp_processor_decrypt(ivp_processor_& call, const ivp_frame_& frame) {
    if (!frame.encrypted || !call.cipher) return nullptr;
    auto plain = NewFormOf(frame, false);
    plain->length = call.cipher->Decrypt(frame.Datagram(), ClearBytes(call, frame), plain->data);
    plain->datagram_length = plain->length;
    // The source copy shows a wrong key on a full frame; a media frame is checked for its length
    // alone.
    const bool sound = IsFullFrame(frame) ? plain->length >= kFullFrameHeaderSize && HasSourceCopy(plain->Datagram())
                                          : plain->length >= kMediaHeaderSize;
    return sound ? std::move(plain) : nullptr;
}
