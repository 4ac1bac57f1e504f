/// The bounds-checked reader and writer that every wire format goes through. Neither allocates, unless a writer is
/// given a vector to grow.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

using ByteSpan = std::span<const std::uint8_t>;
using MutableByteSpan = std::span<std::uint8_t>;
using ByteVector = std::vector<std::uint8_t>;

inline ByteSpan AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string_view AsText(ByteSpan bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// Reads fields from the front of a buffer. A read past the end gives zero or nothing, and so does every later one:
/// read all the fields, then ask Ok().
class ByteReader {
public:
    explicit ByteReader(ByteSpan bytes) : bytes_(bytes) {}

    std::uint8_t U8() { return BigEndian<std::uint8_t>(); }
    std::uint16_t U16Be() { return BigEndian<std::uint16_t>(); }
    std::uint32_t U32Be() { return BigEndian<std::uint32_t>(); }
    std::uint64_t U64Be() { return BigEndian<std::uint64_t>(); }
    std::uint16_t U16Le() { return LittleEndian<std::uint16_t>(); }
    std::uint32_t U32Le() { return LittleEndian<std::uint32_t>(); }
    std::uint64_t U64Le() { return LittleEndian<std::uint64_t>(); }

    /// A view of the next `count` bytes.
    ByteSpan Bytes(std::size_t count) {
        if (count > Remaining()) {
            ok_ = false;
            position_ = bytes_.size();
            return {};
        }
        position_ += count;
        return bytes_.subspan(position_ - count, count);
    }

    /// A text field of `width` bytes, up to its first zero byte if it has one.
    std::string_view Text(std::size_t width) {
        const auto field = AsText(Bytes(width));
        return field.substr(0, field.find('\0'));
    }

    ByteSpan Rest() { return Bytes(Remaining()); }
    void Skip(std::size_t count) { Bytes(count); }

    std::size_t Position() const { return position_; }
    std::size_t Remaining() const { return bytes_.size() - position_; }
    bool Ok() const { return ok_; }

private:
    template <class T>
    T BigEndian() {
        const auto field = Bytes(sizeof(T));
        if (field.empty()) return 0;
        T value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) value = static_cast<T>(value << 8 | field[i]);
        return value;
    }

    template <class T>
    T LittleEndian() {
        const auto field = Bytes(sizeof(T));
        if (field.empty()) return 0;
        T value = 0;
        for (std::size_t i = sizeof(T); i-- > 0;) value = static_cast<T>(value << 8 | field[i]);
        return value;
    }

    ByteSpan bytes_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

/// Writes fields one after the other. A field that does not fit is not written, nor is any later one: write them all,
/// then ask Ok().
class ByteWriter {
public:
    /// Fills a fixed buffer from its start.
    explicit ByteWriter(MutableByteSpan buffer) : buffer_(buffer) {}

    /// Appends to `vector`, where everything fits.
    static ByteWriter Appending(ByteVector& vector) {
        ByteWriter writer{vector};
        writer.vector_ = &vector;
        writer.size_ = vector.size();
        return writer;
    }

    ByteWriter& U8(std::uint8_t value) { return BigEndian(value); }
    ByteWriter& U16Be(std::uint16_t value) { return BigEndian(value); }
    ByteWriter& U32Be(std::uint32_t value) { return BigEndian(value); }
    ByteWriter& U64Be(std::uint64_t value) { return BigEndian(value); }
    ByteWriter& U16Le(std::uint16_t value) { return LittleEndian(value); }
    ByteWriter& U32Le(std::uint32_t value) { return LittleEndian(value); }
    ByteWriter& U64Le(std::uint64_t value) { return LittleEndian(value); }

    ByteWriter& Bytes(ByteSpan bytes) {
        const auto field = Reserve(bytes.size());
        std::copy_n(bytes.begin(), field.size(), field.begin());
        return *this;
    }

    ByteWriter& Zeros(std::size_t count) {
        const auto field = Reserve(count);
        std::fill(field.begin(), field.end(), std::uint8_t{0});
        return *this;
    }

    /// The characters alone, with no terminator.
    ByteWriter& Text(std::string_view text) { return Bytes(AsBytes(text)); }

    /// A text field of `width` bytes: cut, or filled with zeros.
    ByteWriter& Text(std::string_view text, std::size_t width) {
        text = text.substr(0, width);
        return Text(text).Zeros(width - text.size());
    }

    /// Steps over `count` bytes for the caller to fill. Empty when they do not fit.
    MutableByteSpan Reserve(std::size_t count) {
        if (vector_) {
            vector_->resize(size_ + count);
            buffer_ = *vector_;
        }
        ok_ = ok_ && count <= Remaining();
        if (!ok_) return {};
        size_ += count;
        return buffer_.subspan(size_ - count, count);
    }

    MutableByteSpan Written() const { return buffer_.first(size_); }
    std::size_t Size() const { return size_; }
    /// The room left in a fixed buffer.
    std::size_t Remaining() const { return buffer_.size() - size_; }
    bool Ok() const { return ok_; }

private:
    template <class T>
    ByteWriter& BigEndian(T value) {
        const auto field = Reserve(sizeof(T));
        if (field.empty()) return *this;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            field[i] = static_cast<std::uint8_t>(value >> 8 * (sizeof(T) - 1 - i));
        return *this;
    }

    template <class T>
    ByteWriter& LittleEndian(T value) {
        const auto field = Reserve(sizeof(T));
        if (field.empty()) return *this;
        for (std::size_t i = 0; i < sizeof(T); ++i) field[i] = static_cast<std::uint8_t>(value >> 8 * i);
        return *this;
    }

    MutableByteSpan buffer_;
    ByteVector* vector_ = nullptr;
    std::size_t size_ = 0;
    bool ok_ = true;
};
