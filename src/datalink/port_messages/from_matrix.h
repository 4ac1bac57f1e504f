#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The bodies of the port messages that the matrix sends. Each `Parse` takes the bytes after the code and gives nothing
// when they end before a fixed field; a text ends with the message at the latest. Any thread.
namespace Datacom {

using Body = std::span<const std::uint8_t>;

/// The one number by which the client knows a key.
constexpr int FullKey(std::uint8_t region, std::uint8_t page, std::uint8_t key) {
    return static_cast<int>(std::uint32_t{region} << 24 | std::uint32_t{page} << 16 | key);
}

struct page_select_t {
    std::uint8_t page = 0;
    std::uint8_t region = 0;

    static std::optional<page_select_t> Parse(Body body);
};

struct indication_data_t {
    std::uint8_t key = 0;
    std::uint8_t page = 0;
    std::uint8_t rate = 0;  ///< 0 to 15.
    std::uint8_t indication = 0;
    std::uint8_t region = 0;
    std::uint8_t value = 0;

    static std::optional<indication_data_t> Parse(Body body);
};

struct multiple_pot_position_t {
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    std::uint8_t third = 0;
    std::uint8_t fourth = 0;
    Body positions;  ///< The rest of the body, not copied.

    static std::optional<multiple_pot_position_t> Parse(Body body);
};

struct dpi_message_set_single_key_label_with_unicode_text {
    std::uint8_t region = 0;
    std::uint8_t key = 0;
    std::uint8_t page = 0;
    std::uint8_t offset = 0;
    std::uint16_t flags = 0;
    /// The number of units that the length byte gives, which `text` falls short of when the message ends first.
    std::uint8_t length = 0;
    std::u16string text;
    std::optional<std::uint32_t> extension;

    static std::optional<dpi_message_set_single_key_label_with_unicode_text> Parse(Body body);
};

using KeyLabel = dpi_message_set_single_key_label_with_unicode_text;

struct matrix_version_t {
    std::uint16_t rackMajor = 0;
    std::uint16_t rackMinor = 0;
    std::uint16_t revision = 0;
    std::uint8_t systemMajor = 0;
    std::uint8_t systemMinor = 0;

    static std::optional<matrix_version_t> Parse(Body body);
};

struct DpiConnectionDisconnectRequest_t {
    std::string reason;  ///< At most 40 bytes.

    static std::optional<DpiConnectionDisconnectRequest_t> Parse(Body body);
};

struct DpiTelephony_ConnectIncomingRequest_t {
    std::string number;

    static std::optional<DpiTelephony_ConnectIncomingRequest_t> Parse(Body body);
};

struct DpiTelephony_ConnectReply_t {
    bool success = false;

    static std::optional<DpiTelephony_ConnectReply_t> Parse(Body body);
};

using DpiTelephony_DisconnectReply_t = DpiTelephony_ConnectReply_t;

struct DpiTelephony_DisconnectRequest_t {
    std::int32_t reason = 0;

    static std::optional<DpiTelephony_DisconnectRequest_t> Parse(Body body);
};

struct DpiTelephony_DialInfo_t {
    std::string text;
    /// The length byte as it came, which the text falls short of when the message ends first.
    std::uint8_t length = 0;

    static std::optional<DpiTelephony_DialInfo_t> Parse(Body body);
};

}  // namespace Datacom
