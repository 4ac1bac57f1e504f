#include "addon/core/rk_messages.h"

#include <array>

#include "addon/core/json_text.h"
#include "foundation/json/json.h"

namespace RkConnectMgr {
namespace {

namespace TransactionKeys {
constexpr const char* okKey = "ok";
constexpr const char* tokenKey = "token";
constexpr const char* idKey = "id";
constexpr const char* userNameKey = "username";
constexpr const char* codecKey = "codec";
constexpr const char* eCodeKey = "ecode";
}  // namespace TransactionKeys

constexpr std::array kSupportedModes = {EncryptionMode::None, EncryptionMode::Encrypted};

constexpr std::size_t kMaxTokenLength = 255;
constexpr std::size_t kMaxUserNameLength = 127;

/// Printing is recursive, so the depth must not be the sender's to choose.
constexpr int kMaxPrintedDepth = 8;

std::string GetBoundedString(const JSONValue& object, std::string_view name, std::size_t maxLength) {
    std::string text = JSONGetString(object, name);
    if (text.size() > maxLength) text.clear();
    return text;
}

EncryptionConfig ParseEncryptionConfig(const JSONValue& object) {
    EncryptionConfig config;
    if (object.HasMember("mode")) config.mode = JSONGetInteger(object, "mode");

    bool hasKeys = false;
    const JSONValue& keys = JSONGetArray(object, "keys", &hasKeys);
    if (!hasKeys) return config;
    auto& list = config.keys.emplace();
    for (const JSONValue& key : keys.GetArray()) {
        if (key.IsString()) list.emplace_back(key.GetString());
    }
    return config;
}

/// An interface may echo the password of the request.
bool IsSecret(std::string_view name) {
    return name == TransactionKeys::tokenKey || name == "keys" || name == "password";
}

void HideSecrets(JSONValue& value, int depth) {
    if (depth > kMaxPrintedDepth) {
        value.SetString("<hidden>");
    } else if (value.IsArray()) {
        for (JSONValue& element : value.GetArray()) HideSecrets(element, depth + 1);
    } else if (value.IsObject()) {
        // By index: comparing rapidjson's mutable iterators is ambiguous in C++20.
        for (rapidjson::SizeType i = 0; i < value.MemberCount(); ++i) {
            auto& member = value.MemberBegin()[i];
            HideSecrets(member.value, IsSecret(member.name.GetString()) ? kMaxPrintedDepth + 1 : depth + 1);
        }
    }
}

}  // namespace

std::string WriteRequest(std::string_view server, int port, std::string_view user, std::string_view password) {
    std::string types;
    for (const EncryptionMode mode : kSupportedModes) {
        if (!types.empty()) types += ',';
        types += std::to_string(static_cast<int>(mode));
    }
    return R"({"host":)" + JsonQuoted(server) + R"(,"port":)" + std::to_string(port) + R"(,"username":)" +
           JsonQuoted(user) + R"(,"password":)" + JsonQuoted(password) + R"(,"encSupport": {"types": [)" + types +
           "]}}";
}

Answer ParseAnswer(std::string_view text) {
    Answer answer;
    JSONDocument document;
    if (!JSONParse(document, text) || !document.IsObject()) {
        answer.printable = "<" + std::to_string(text.size()) + " bytes, not a JSON object>";
        return answer;
    }

    answer.ok = JSONGetBool(document, TransactionKeys::okKey);
    answer.ecode = JSONGetInteger(document, TransactionKeys::eCodeKey);
    answer.token = GetBoundedString(document, TransactionKeys::tokenKey, kMaxTokenLength);
    answer.userName = GetBoundedString(document, TransactionKeys::userNameKey, kMaxUserNameLength);
    answer.userId = JSONGetUnsigned(document, TransactionKeys::idKey);
    answer.codec = JSONGetInteger(document, TransactionKeys::codecKey);

    bool hasEncConfig = false;
    const JSONValue& encConfig = JSONGetNode(document, "encConfig", rapidjson::kObjectType, &hasEncConfig);
    if (hasEncConfig) answer.encConfig = ParseEncryptionConfig(encConfig);

    HideSecrets(document, 0);
    answer.printable = JSONToString(document, /*pretty=*/false);
    return answer;
}

}  // namespace RkConnectMgr
