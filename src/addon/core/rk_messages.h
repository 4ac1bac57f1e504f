/// The two JSON texts of a log-on through the host. Stateless; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RkConnectMgr {

enum class EncryptionMode : int { None = 0, Encrypted = 1 };

/// Holds the password in the clear: never log it.
std::string WriteRequest(std::string_view server, int port, std::string_view user, std::string_view password);

struct EncryptionConfig {
    std::optional<int> mode;
    std::optional<std::vector<std::string>> keys;
};

/// A member that is missing or of another type reads as false, 0 or empty. So does a text that is too long.
struct Answer {
    bool ok = false;
    int ecode = 0;
    std::string token;
    std::string userName;
    std::uint32_t userId = 0;
    int codec = 0;
    std::optional<EncryptionConfig> encConfig;

    /// The answer without its secrets, for the log. Of anything but a JSON object, only the length.
    std::string printable;
};

/// Takes any text.
Answer ParseAnswer(std::string_view text);

}  // namespace RkConnectMgr
