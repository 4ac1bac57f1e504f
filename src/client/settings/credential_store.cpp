#include "client/settings/credential_store.h"

#include <libsecret/secret.h>

#include <filesystem>

#include "foundation/log.h"

namespace {

constexpr const char* kFileAttribute = "settings-file";
constexpr const char* kKeyAttribute = "key";
constexpr const char* kKey = "password";

const SecretSchema* Schema() {
    static const SecretSchema schema = [] {
        SecretSchema made{};
        made.name = "niclient.Setting";
        made.attributes[0] = {kFileAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[1] = {kKeyAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return &schema;
}

/// One name for a file however its path is written: "./iclient.ini" is another file in each working directory.
std::string ItemName(const std::string& settingsFile) {
    std::error_code error;
    const auto path = std::filesystem::absolute(settingsFile, error);
    return error ? settingsFile : path.lexically_normal().string();
}

}  // namespace

std::optional<std::string> CredentialStore::Load(const std::string& settingsFile) const {
    const std::string item = ItemName(settingsFile);
    const std::lock_guard lock{mutex_};
    if (const auto found = unsaved_.find(item); found != unsaved_.end()) return found->second;

    gchar* secret = secret_password_lookup_sync(Schema(), nullptr, nullptr, kFileAttribute, item.c_str(), kKeyAttribute,
                                                kKey, nullptr);
    if (!secret) return std::nullopt;
    std::string password{secret};
    secret_password_free(secret);
    return password;
}

void CredentialStore::Save(const std::string& settingsFile, const std::string& password) {
    const std::string item = ItemName(settingsFile);
    const std::string label = "Password of " + item;
    const std::lock_guard lock{mutex_};

    GError* error = nullptr;
    if (secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(), nullptr,
                                   &error, kFileAttribute, item.c_str(), kKeyAttribute, kKey, nullptr)) {
        unsaved_.erase(item);
        return;
    }
    FC_LOG(2, "Collections",
           "No credential store can be reached, the password is held in memory only: " << (error ? error->message
                                                                                                 : "refused"));
    g_clear_error(&error);
    unsaved_[item] = password;
}
