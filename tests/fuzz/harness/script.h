/// An input as a sequence of steps, and the notation in which the corpus spells such inputs.
///
/// Steps are parted by a mark, and a length field may be left to a pair of marks. So a mutation that adds or removes
/// bytes changes one field, and leaves the rest of the input meaningful.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "foundation/bytes.h"

/// The steps of an input, with their length fields filled in; at least one.
std::vector<ByteVector> SplitSteps(ByteSpan input);

/// The input that a corpus file stands for. A file named *.steps is in this notation, and any other is the input as it
/// is:
///
///     # A comment. Each line is one step, and an indented line continues it.
///     01 8001 "text\r\n"      # bytes in hexadecimal, and text
///       2c { "twelve bytes" } # what is in braces follows its length, as a base-128 varint
ByteVector ReadCorpusFile(const std::filesystem::path& path);

/// The files in the source tree's corpus of a target.
std::filesystem::directory_iterator CorpusOf(std::string_view target);

/// Reads one byte as a value of an enumeration that ends with `Count`.
template <class Enum>
Enum Choose(ByteReader& in) {
    return static_cast<Enum>(in.U8() % static_cast<std::uint8_t>(Enum::Count));
}

/// A share of work that one input may ask for, which keeps repetitions from passing for a hang.
class Budget {
public:
    explicit Budget(std::size_t total) : left_(total) {}

    std::size_t Take(std::size_t wanted) {
        wanted = std::min(wanted, left_);
        left_ -= wanted;
        return wanted;
    }

private:
    std::size_t left_;
};
