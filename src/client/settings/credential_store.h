#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

/// Keeps the password of a settings file in the user's keyring. Where none can be reached it keeps it in memory, and
/// logs that. Any thread that may wait for the keyring.
class CredentialStore {
public:
    [[nodiscard]] std::optional<std::string> Load(const std::string& settingsFile) const;
    void Save(const std::string& settingsFile, const std::string& password);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> unsaved_;  // By settings file; newer than what the keyring may hold.
};
