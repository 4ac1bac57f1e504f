#pragma once

#include <string>
#include <string_view>
#include <type_traits>

class FCConfig;

/// Where one value lives in the settings file, and what it reads as while it is absent.
/// T is int, unsigned, bool or std::string.
template <class T>
struct Setting {
    using Argument = std::conditional_t<std::is_same_v<T, std::string>, std::string_view, T>;

    std::string_view section;
    std::string_view key;
    Argument fallback;

    [[nodiscard]] T Read(const FCConfig& store) const;
    void Write(FCConfig& store, Argument value) const;

    /// Writes only a value that differs from the one read, so that a default stays out of the file. True if it wrote.
    bool Update(FCConfig& store, Argument value) const;
};
