/*
 * Decides by key whether an incoming call is admitted.
 * ivp_processor_preprocess_for_authentication() tests a frame against the listener's current keys
 * and, if none fits, parks it and asks the listener for more. Keys that arrive later go to
 * ivp_processor_process_decryption_validation(), which tries them on the first parked frame and on
 * a match moves all of them to the receive queue. The call carries the shared state: the parked
 * frames, their deadline, and a cipher key found before the call could be admitted.
 */
#include "ivp/call/authentication.h"

#include <openssl/crypto.h>

#include <algorithm>

#include "foundation/log.h"
#include "ivp/call/encryption.h"
#include "ivp/call/processor.h"
#include "ivp/endpoint.h"

namespace {

constexpr std::chrono::seconds kParkTimeout{20};

constexpr char kPreprocess[] = "ivp_processor_preprocess_for_authentication()";
constexpr char kValidation[] = "ivp_processor_process_decryption_validation()";

void Trace(const char* function, const char* text) {
    FC_LOG(32, kCallLogModule, function << ' ' << text);
}

// Empty keys are passed over, so an empty secret matches nothing. Sizes are compared first because
// CRYPTO_memcmp() reads the same length from both, in a time that does not tell where they differ.
bool IsAmong(std::string_view secret, const KeyList& keys) {
    return std::any_of(keys.begin(), keys.end(), [secret](const std::string& key) {
        return !key.empty() && key.size() == secret.size() && CRYPTO_memcmp(key.data(), secret.data(), key.size()) == 0;
    });
}

void SetKey(ivp_processor_& call, std::string_view key) {
    call.Edit([key](CallDetails& details) { details.encryptKey = key; });
}

/// Finds the key that deciphers the frame, makes it the call's, and replaces the frame by its plain form.
bool DecipherWithAny(ivp_processor_& call, FramePtr& frame, const KeyList& keys) {
    for (const auto& key : keys) {
        // Each try changes the call's cipher, so when none fits the callers have to run DropKey().
        if (!ivp_processor_enable_encryption(call, key, true)) continue;
        if (auto plain = ivp_processor_decrypt(call, *frame)) {
            frame = std::move(plain);
            SetKey(call, key);
            return true;
        }
    }
    return false;
}

/// Undoes `DecipherWithAny` for a call that is not admitted.
void DropKey(ivp_processor_& call) {
    SetKey(call, {});
    ivp_processor_disable_encryption(call);
}

/// The frame's authentication key. One too long for a call's text counts as none.
std::optional<std::string_view> AuthKeyOf(const ivp_frame_& frame) {
    return ivp_ie_retrieve_str(frame.Datagram(), IE_AUTH_KEY, kMaxCallTextLength);
}

/// What a clear NEW offers as its credential; empty when it has none.
std::string_view KeyTokenOf(const ivp_frame_& frame) {
    const auto authKey = AuthKeyOf(frame).value_or("");
    if (!authKey.empty()) return authKey;
    return ivp_ie_retrieve_str(frame.Datagram(), IE_ENCRYPTION_KEY, kMaxCallTextLength).value_or("");
}

KeyList KeysOf(const ivp_processor_& call) {
    // One load serves both the test and the call, since the pointer may change in between. Without
    // a listener there are no keys and nothing is admitted.
    auto* listener = call.endpoint->listener.load();
    return listener ? listener->GetKeys() : KeyList{};
}

void Admit(ivp_processor_& call) {
    call.authenticated = true;
    // Without a deadline ivp_processor_verify_parked_frames() does nothing, so it cannot drop
    // frames that are about to be queued.
    call.parkDeadline.reset();
    if (auto* listener = call.endpoint->listener.load()) listener->OnKeyInUse(call);
}

void ivp_processor_park_frame_for_decryption_validation(ivp_processor_& call, FramePtr frame) {
    FC_LOG(32, kCallLogModule, "ivp_processor_park_frame_for_decryption_validation()");
    // A ninth frame is dropped, yet the listener is still asked. The deadline runs from the first
    // parked frame and later ones do not extend it.
    if (call.parkedFrames.count() < kMaxUnauthenticatedFrames) call.parkedFrames.append_frame(std::move(frame));
    if (!call.parkDeadline) call.parkDeadline = SteadyClock::now() + kParkTimeout;
    // Last, because the listener may supply the key before it returns.
    if (auto* listener = call.endpoint->listener.load()) listener->RequestKeys(call);
}

bool AuthenticatesEnciphered(ivp_processor_& call, FramePtr& frame) {
    const auto keys = KeysOf(call);
    if (DecipherWithAny(call, frame, keys)) {
        const auto authKey = AuthKeyOf(*frame);
        // The element is optional: having the cipher key is enough without it, but one that is
        // present must match a key too.
        if (!authKey || IsAmong(*authKey, keys)) {
            Trace(kPreprocess, authKey ? "found matching AUTH key in ENCRYPTED connection"
                                       : "using Encryption key for authentication in ENCRYPTED connection");
            Trace(kPreprocess, "found matching key for authentication and decryption");
            return true;
        }
        // The cipher key fits but the authentication key is unknown as yet. The frame is plain by
        // now and will be parked so, hence its key is kept for ValidatesClear(), before DropKey()
        // empties it.
        call.parkedKey = call.details.encryptKey;
    }
    DropKey(call);
    return false;
}

// Unlike AuthenticatesEnciphered() it stores no key on failure, because the frame is not parked
// again.
bool ValidatesEnciphered(ivp_processor_& call, FramePtr& frame, const KeyList& keys) {
    if (DecipherWithAny(call, frame, keys)) {
        Trace(kValidation, "found matching Encryption key:  in ENCRYPTED connection");
        const auto authKey = AuthKeyOf(*frame);
        Trace(kValidation, authKey ? "found authenticate key IE:"
                                   : "using Encryption key for authentication in ENCRYPTED connection");
        if (!authKey) return true;
        if (IsAmong(*authKey, keys)) {
            Trace(kValidation, "found matching authenticate key: in ENCRYPTED connection");
            return true;
        }
    }
    DropKey(call);
    return false;
}

bool ValidatesClear(ivp_processor_& call, const ivp_frame_& frame, const KeyList& keys) {
    if (!IsAmong(KeyTokenOf(frame), keys)) return false;
    if (call.parkedKey.empty()) {
        Trace(kValidation, "found matching key to authenticate UNENCRYPTED connection");
        return true;
    }
    // The frame came enciphered, and so will all that follow it.
    SetKey(call, call.parkedKey);
    return ivp_processor_enable_encryption(call, call.parkedKey, true);
}

}  // namespace

FramePtr ivp_processor_preprocess_for_authentication(ivp_processor_& call, FramePtr frame) {
    FC_LOG(64, kCallLogModule, kPreprocess);
    bool admitted = false;
    if (frame->encrypted) {
        admitted = AuthenticatesEnciphered(call, frame);
    } else if (const auto header = FullFrameHeader::Read(frame->Datagram());
               !header || header->kind != FrameKind::New) {
        Trace(kPreprocess, "no authentication possible, frame is NOT a NEW");
        // Dropped, not parked: no key that came later could match a frame without a credential.
        return nullptr;
    } else if (const auto token = KeyTokenOf(*frame); token.empty()) {
        Trace(kPreprocess, "no authentication possible, frame does NOT contain key token element");
        return nullptr;
    } else {
        if (token == AuthKeyOf(*frame)) Trace(kPreprocess, "using IE_AUTH_KEY: ");
        admitted = IsAmong(token, KeysOf(call));
    }

    if (!admitted) {
        ivp_processor_park_frame_for_decryption_validation(call, std::move(frame));
        return nullptr;
    }
    Admit(call);
    return frame;
}

void ivp_processor_process_decryption_validation(IvpEndpoint& endpoint, ConnectionToken token, const KeyList& keys) {
    auto* call = endpoint.calls.find_ivp_processor_from_token(token);
    // Trying keys would take away the one that an admitted call is using.
    if (!call || call->authenticated) return;
    // Taken out before the test, so a frame that fails is gone and the next keys meet the one
    // after it.
    auto frame = call->parkedFrames.remove_frame_at(0);
    FC_LOG(32, kCallLogModule, kValidation << " frame waiting list size = " << call->parkedFrames.count());
    if (!frame) return;

    if (!frame->encrypted && KeyTokenOf(*frame).empty()) {
        // Without a credential there was no key to match, so this is its only line.
        Trace(kValidation, "authentication failed, parked frame does NOT contain key token element");
        return;
    }
    if (!(frame->encrypted ? ValidatesEnciphered(*call, frame, keys) : ValidatesClear(*call, *frame, keys))) {
        Trace(kValidation, "NO matching key to decrypt/authenticate connection");
        return;
    }
    Admit(*call);
    Trace(kValidation, "Key in use now, putting frame back into queue ");
    // The tested frame goes first and the rest follow in the order in which they were parked:
    // frames 0, 1 and 2 are queued as 0, 1, 2.
    for (; frame; frame = call->parkedFrames.remove_frame_at(0)) call->rxQueue.append_frame(std::move(frame));
    ivp_processor_wake(*call);
}

void ivp_processor_deny_keys(IvpEndpoint& endpoint, ConnectionToken token) {
    // The call stays in the table and its deadline keeps running.
    if (auto* call = endpoint.calls.find_ivp_processor_from_token(token)) call->parkedFrames.clear();
}

void ivp_processor_verify_parked_frames(ivp_processor_& call) {
    // Frames parked at 0 s and 15 s go together once 20 s have passed, the second after just 5 s.
    if (!call.parkDeadline || *call.parkDeadline >= SteadyClock::now()) return;
    FC_LOG(32, kCallLogModule,
           "ivp_processor_verify_parked_frames() timeout, destroying parked frames. listSize="
               << call.parkedFrames.count());
    call.parkedFrames.clear();
    // Cleared so that the next parked frame starts a new term.
    call.parkDeadline.reset();
}
