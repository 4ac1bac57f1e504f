#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

/// The keys and values in a text such as "id=5;uname=anna". Reading never fails. Keys are compared exactly, and of two
/// equal keys the later holds.
///
/// The servers write two dialects, which differ on a value that holds a separator and on an unknown key.
class TextRecord {
public:
    using Keys = std::initializer_list<std::string_view>;

    struct Pair {
        std::string key;
        std::string value{};
        std::string whole{};  ///< The pair as it was written. First dialect only.
    };

    /// Pairs are separated by ';' and split at their first '='. A pair without one is its own key and value.
    static TextRecord FromPairs(std::string_view text);

    /// The dialect of the channel answers, in which '=' and ';' both just separate tokens. One of `keys` takes the
    /// next token as its value, one of `flags` takes none, and any other token is skipped alone.
    static TextRecord FromTokens(std::string_view text, Keys keys, Keys flags = {});

    /// A text of the second dialect, for the log: without what lies between the key `secret` and the next of `keys`.
    static std::string WithoutValue(std::string_view text, std::string_view secret, Keys keys);

    const std::vector<Pair>& Pairs() const { return pairs_; }

    bool Has(std::string_view key) const { return Find(key) != nullptr; }

    /// Empty if the key is absent.
    std::string Text(std::string_view key) const;

    /// A number is read as far as its digits go, and is 0 if there are none.
    std::uint32_t Unsigned(std::string_view key) const;
    int Integer(std::string_view key, int ifAbsent) const;
    std::uint64_t Hexadecimal(std::string_view key) const;

private:
    const Pair* Find(std::string_view key) const;

    std::vector<Pair> pairs_;
};
