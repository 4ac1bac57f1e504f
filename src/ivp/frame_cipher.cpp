/*
 * Turns a plain frame into its enciphered form and back, with OpenSSL contexts that `Create` keys
 * once and later frames reuse. `Encrypt` lays out clear bytes, lead and secret in the output and
 * enciphers the blocks there; `Decrypt` deciphers into its output, then slides the secret down
 * over the lead. CBC restarts for each frame, while the filler's key stream runs on from frame to
 * frame.
 */
#include "ivp/frame_cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "ivp/full_frame.h"

namespace {

constexpr std::size_t kBlockSize = 16;
using Block = std::array<std::uint8_t, kBlockSize>;
constexpr Block kZeroIv{};

// A context that could not be allocated arrives as null and counts as failure. Padding is off
// because no final call is made: with it on, decryption would hold back the last block.
bool SetUp(EVP_CIPHER_CTX* context, const EVP_CIPHER* cipher, const Block& key, bool encrypt) {
    return context && EVP_CipherInit_ex(context, cipher, nullptr, key.data(), kZeroIv.data(), encrypt) == 1 &&
           EVP_CIPHER_CTX_set_padding(context, 0) == 1;
}

bool Transform(EVP_CIPHER_CTX* context, std::span<const std::uint8_t> in, std::uint8_t* out) {
    int written = 0;
    return EVP_CipherUpdate(context, out, &written, in.data(), static_cast<int>(in.size())) == 1 &&
           static_cast<std::size_t>(written) == in.size();
}

/// Runs whole blocks through CBC from the zero IV. `out` may be the input itself.
bool TransformBlocks(EVP_CIPHER_CTX* context, std::span<const std::uint8_t> in, std::uint8_t* out) {
    // Null cipher and key keep what `SetUp` installed; only the IV is reset. Otherwise a frame
    // would chain on the one before, and a lost datagram would spoil the next.
    constexpr int kKeepDirection = -1;
    return EVP_CipherInit_ex(context, nullptr, nullptr, nullptr, kZeroIv.data(), kKeepDirection) == 1 &&
           Transform(context, in, out);
}

}  // namespace

void FrameCipher::ContextDeleter::operator()(evp_cipher_ctx_st* context) const {
    EVP_CIPHER_CTX_free(context);
}

bool FrameCipher::IsKey(std::string_view hexKey) {
    return hexKey.size() == 2 * kBlockSize && hexKey.find_first_not_of("0123456789ABCDEFabcdef") == hexKey.npos;
}

std::unique_ptr<FrameCipher> FrameCipher::Create(std::string_view hexKey) {
    if (!IsKey(hexKey)) return nullptr;
    Block key{};
    for (std::size_t i = 0; i < key.size(); ++i) std::from_chars(&hexKey[2 * i], &hexKey[2 * i] + 2, key[i], 16);

    auto cipher = std::make_unique<FrameCipher>();
    cipher->encryptor_.reset(EVP_CIPHER_CTX_new());
    cipher->decryptor_.reset(EVP_CIPHER_CTX_new());
    cipher->filler_.reset(EVP_CIPHER_CTX_new());
    Block seed{};
    const bool ready = SetUp(cipher->encryptor_.get(), EVP_aes_128_cbc(), key, true) &&
                       SetUp(cipher->decryptor_.get(), EVP_aes_128_cbc(), key, false) &&
                       RAND_bytes(seed.data(), seed.size()) == 1 &&
                       SetUp(cipher->filler_.get(), EVP_aes_128_ctr(), seed, true);
    OPENSSL_cleanse(key.data(), key.size());
    return ready ? std::move(cipher) : nullptr;
}

std::size_t FrameCipher::Encrypt(std::span<const std::uint8_t> plain, std::size_t clearBytes,
                                 std::span<std::uint8_t> out) {
    if (plain.size() < clearBytes) return 0;
    const auto secret = plain.subspan(clearBytes);
    // The outer remainder turns 16 into 0 when the secret fills its blocks. With 4 clear bytes, a
    // 30-byte frame has 26 secret ones: padding 6, length 30 + 16 + 6 = 52.
    const auto padding = (kBlockSize - secret.size() % kBlockSize) % kBlockSize;
    const auto length = plain.size() + kBlockSize + padding;
    if (length > out.size()) return 0;

    std::copy_n(plain.begin(), clearBytes, out.begin());
    const auto blocks = out.subspan(clearBytes, length - clearBytes);
    const auto lead = blocks.first(kBlockSize + padding);
    // One full frame in 65536 would come out looking like a clear one; other filler cures that.
    do {
        // Enciphering zeros yields the bare key stream, new on each pass. The secret is copied
        // again as well, since the pass before enciphered it in place. `plain` must not overlap
        // `out`, which is written first.
        std::fill(lead.begin(), lead.end(), 0);
        if (!Transform(filler_.get(), lead, lead.data())) return 0;
        lead[kBlockSize - 1] = static_cast<std::uint8_t>(padding);
        std::copy(secret.begin(), secret.end(), blocks.subspan(lead.size()).begin());
        if (!TransformBlocks(encryptor_.get(), blocks, blocks.data())) return 0;
    } while (clearBytes == kFullFrameClearBytes && HasSourceCopy(out));
    return length;
}

std::size_t FrameCipher::Decrypt(std::span<const std::uint8_t> enciphered, std::size_t clearBytes,
                                 std::span<std::uint8_t> out) {
    if (enciphered.size() < clearBytes + kBlockSize || enciphered.size() > out.size()) return 0;
    const auto blocks = out.subspan(clearBytes, enciphered.size() - clearBytes);
    if (blocks.size() % kBlockSize != 0) return 0;
    if (!TransformBlocks(decryptor_.get(), enciphered.subspan(clearBytes), blocks.data())) return 0;

    // The remainder bounds the count to 0 to 15 even when a wrong key yields garbage. For the
    // 52-byte frame above, the count 6 gives a lead of 22, and 30 bytes remain.
    const std::size_t lead = kBlockSize + blocks[kBlockSize - 1] % kBlockSize;
    if (blocks.size() < lead) return 0;
    std::copy_n(enciphered.begin(), clearBytes, out.begin());
    const auto secret = blocks.subspan(lead);
    std::copy(secret.begin(), secret.end(), blocks.begin());
    return enciphered.size() - lead;
}
