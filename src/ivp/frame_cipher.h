#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "ivp/frame.h"

struct evp_cipher_ctx_st;

/// Enciphers frames one by one with AES-128-CBC.
///
/// A frame's first bytes stay clear, so that the receiver can route it. The rest follows a lead block, whose last byte
/// counts the padding behind it. The IV is zero; the random bytes of the lead block do its job.
///
/// One thread at a time: threads that share a key have a cipher each. Only `Create` allocates or locks.
class FrameCipher {
public:
    /// Whether the text is 32 hexadecimal digits.
    static bool IsKey(std::string_view hexKey);

    /// Null when the text is no key, or the library fails.
    static std::unique_ptr<FrameCipher> Create(std::string_view hexKey);

    /// Writes the enciphered form, 16 to 31 bytes longer, and returns its length; 0 when it does not fit in `out`.
    std::size_t Encrypt(std::span<const std::uint8_t> plain, std::size_t clearBytes, std::span<std::uint8_t> out);

    /// Writes the plain form and returns its length; 0 when the input cannot be an enciphered frame or is longer than
    /// `out`. A wrong key goes unnoticed here.
    std::size_t Decrypt(std::span<const std::uint8_t> enciphered, std::size_t clearBytes, std::span<std::uint8_t> out);

private:
    struct ContextDeleter {
        void operator()(evp_cipher_ctx_st* context) const;
    };
    using Context = std::unique_ptr<evp_cipher_ctx_st, ContextDeleter>;

    Context encryptor_;
    Context decryptor_;
    Context filler_;  ///< A key stream under a random key: the library's own generator may lock and reseed.
};
