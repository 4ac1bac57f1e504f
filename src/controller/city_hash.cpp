/*
 * Hashes a text to 64 bits in one of four ways, chosen by its length. Words are read from the
 * front and from the end and may overlap, so every byte counts without padding. Sums and products
 * wrap modulo 2^64, and a changed constant, rotation or order of steps gives other values.
 */
#include "controller/city_hash.h"

#include <bit>
#include <utility>

#include "foundation/bytes.h"

namespace {

using Word = std::uint64_t;
using Pair = std::pair<Word, Word>;
using std::rotr;

constexpr Word k0 = 0xc3a5c85c97cb3127;
constexpr Word k1 = 0xb492b66fbe98f273;
constexpr Word k2 = 0x9ae16a3b2f90404f;
constexpr Word k3 = 0xc949d7c7509e6557;

Word At(ByteSpan bytes, std::size_t offset) {
    return ByteReader{bytes.subspan(offset)}.U64Le();
}

// For 20 bytes and a distance of 8 this reads bytes 12 to 19. The distance must be at least 8 and
// at most the size.
Word FromEnd(ByteSpan bytes, std::size_t distance) {
    return At(bytes.last(distance), 0);
}

Word ShiftMix(Word value) {
    return value ^ value >> 47;
}

Word Combine(Word u, Word v) {
    constexpr Word kMultiplier = 0x9ddfea08eb382d69;
    return ShiftMix((v ^ ShiftMix((u ^ v) * kMultiplier)) * kMultiplier) * kMultiplier;
}

Word HashUpTo16(ByteSpan s) {
    const Word length = s.size();
    // At 9 bytes the two reads cover bytes 0 to 7 and 1 to 8.
    if (length > 8) return Combine(At(s, 0), rotr(FromEnd(s, 8) + length, static_cast<int>(length))) ^ FromEnd(s, 8);
    if (length >= 4) return Combine(length + (Word{ByteReader{s}.U32Le()} << 3), ByteReader{s.last(4)}.U32Le());
    // Has to come before front() and back(), which need at least one byte.
    if (length == 0) return k2;
    // Of 3 bytes, y takes bytes 0 and 1 and z takes byte 2; a single byte is used three times.
    const Word y = s.front() + (Word{s[length / 2]} << 8);
    const Word z = length + (Word{s.back()} << 2);
    return ShiftMix(y * k2 ^ z * k3) * k2;
}

Word HashUpTo32(ByteSpan s) {
    const Word a = At(s, 0) * k1;
    const Word b = At(s, 8);
    const Word c = FromEnd(s, 8) * k2;
    const Word d = FromEnd(s, 16) * k0;
    return Combine(rotr(a - b, 43) + rotr(c, 30) + d, a + rotr(b ^ k3, 20) - c + s.size());
}

Word HashUpTo64(ByteSpan s) {
    // Does not read the first word of its block, so the caller has to add that into a.
    const auto half = [](ByteSpan block, Word a) {
        const Word z = At(block, 24);
        const Word second = a + At(block, 8);
        const Word third = second + At(block, 16);
        return Pair{third + z, rotr(a + z, 52) + rotr(third, 31) + rotr(a, 37) + rotr(second, 7)};
    };
    const Pair v = half(s, At(s, 0) + (s.size() + FromEnd(s, 16)) * k0);
    const Pair w = half(s.last(32), At(s, 16) + FromEnd(s, 32));
    const Word r = ShiftMix((v.first + w.second) * k2 + (w.first + v.second) * k0);
    return ShiftMix(r * k0 + v.second) * k2;
}

/// Of the first 32 bytes.
Pair WeakHash(ByteSpan s, Word a, Word b) {
    const Word first = a + At(s, 0);
    const Word sum = first + At(s, 8) + At(s, 16);
    return {sum + At(s, 24), rotr(b + first + At(s, 24), 21) + rotr(sum, 44) + first};
}

Word HashLong(ByteSpan s) {
    Word y = FromEnd(s, 16) ^ k1;
    // The last 64 bytes go in before the loop, because it stops with 1 to 64 bytes unread: 130
    // bytes take two rounds and leave 2.
    Pair v = WeakHash(s.last(64), s.size(), y);
    Pair w = WeakHash(s.last(32), s.size() * k1, k0);
    Word z = (FromEnd(s, 56) ^ k0) + ShiftMix(v.second) * k1;
    Word x = rotr(z + At(s, 0), 39) * k1;
    y = rotr(y, 33) * k1;

    for (; s.size() > 64; s = s.subspan(64)) {
        x = rotr(x + y + v.first + At(s, 16), 37) * k1 ^ w.second;
        y = rotr(y + v.second + At(s, 48), 42) * k1 ^ v.first;
        z = rotr(z ^ w.first, 33);
        // Needs the old w, so it runs before the next line replaces it.
        v = WeakHash(s, v.second * k1, x + w.first);
        w = WeakHash(s.subspan(32), z + w.second, y);
        std::swap(z, x);
    }
    return Combine(Combine(v.first, w.first) + ShiftMix(y) * k1 + z, Combine(v.second, w.second) + x);
}

}  // namespace

std::uint64_t CityHash64(std::string_view text) {
    const auto bytes = AsBytes(text);
    if (bytes.size() <= 16) return HashUpTo16(bytes);
    if (bytes.size() <= 32) return HashUpTo32(bytes);
    return bytes.size() <= 64 ? HashUpTo64(bytes) : HashLong(bytes);
}
