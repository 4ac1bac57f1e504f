/*
 * Gives each kind of configuration id its own type, so that a device id can't be passed where a
 * role id is expected. Each kind derives from Key instantiated with itself, which supplies
 * storage, comparison and printing, and adds only its label.
 */
#pragma once

#include <compare>
#include <cstdint>
#include <ostream>
#include <string_view>

/// The identifiers of an installation's configuration. Plain values.
namespace Config {

/// `Derived` names the kind, and gives the label that it prints with.
template <class Derived>
struct Key {
    std::uint32_t id = 0;

    constexpr Key() = default;
    constexpr explicit Key(std::uint32_t value) : id(value) {}

    // Takes keys of one kind only: a DeviceKey and a RoleKey have different bases and don't
    // compare.
    friend constexpr auto operator<=>(const Key&, const Key&) = default;
};

// DeviceKey{7} prints as " device-key [ 7 ]", with the leading space. The stream stays in decimal
// afterwards.
template <class Derived>
std::ostream& operator<<(std::ostream& out, const Key<Derived>& key) {
    return out << ' ' << Derived::kLabel << "-key [ " << std::dec << key.id << " ]";
}

struct DeviceKey : Key<DeviceKey> {
    using Key::Key;
    static constexpr std::string_view kLabel = "device";
};

struct RoleKey : Key<RoleKey> {
    using Key::Key;
    static constexpr std::string_view kLabel = "role";
};

struct ExternalDeviceKey : Key<ExternalDeviceKey> {
    using Key::Key;
    static constexpr std::string_view kLabel = "external-device";
};

struct ExternalPortKey : Key<ExternalPortKey> {
    using Key::Key;
    static constexpr std::string_view kLabel = "external-port";
};

struct TovaniUserKey : Key<TovaniUserKey> {
    using Key::Key;
    static constexpr std::string_view kLabel = "tovani-user";
};

}  // namespace Config
