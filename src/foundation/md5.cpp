#include "foundation/md5.h"

#include <openssl/evp.h>

#include <array>

#include "foundation/bytes.h"
#include "foundation/log.h"
#include "foundation/strings.h"

namespace FcMd5 {

std::string CalcMD5AsHexStr(const char* data, const char* prefix, bool raw) {
    const std::string text = std::string{prefix ? prefix : ""} + data;
    std::array<std::uint8_t, 16> digest{};
    if (EVP_Digest(text.data(), text.size(), digest.data(), nullptr, EVP_md5(), nullptr) != 1) {
        FC_LOG(2, "General", "FcMd5::CalcMD5AsHexStr() OpenSSL offers no MD5");
        return {};
    }
    return raw ? std::string{AsText(digest)} : BytesToHex(digest);
}

std::string GetMd5HashFromString(const std::string& text) {
    return CalcMD5AsHexStr(text.c_str(), nullptr, false);
}

}  // namespace FcMd5
