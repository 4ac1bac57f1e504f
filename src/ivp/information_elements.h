#pragma once

// The code, length and value triples that follow the header of a control frame. Any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ivp/frame.h"

enum eIVPProtocolIEKeys : std::uint8_t {
    IE_CALLED_NUMBER = 1,
    IE_CALLING_NUMBER = 2,
    IE_CALLING_NAME = 4,
    IE_CALLED_CONTEXT = 5,
    IE_USERNAME = 6,
    IE_CAPABILITY = 8,
    IE_FORMAT = 9,
    IE_VERSION = 11,
    IE_DNID = 13,
    IE_CAUSE = 22,
    IE_PROVISIONING = 29,
    IE_SAMPLING_RATE = 41,
    IE_CAUSE_CODE = 42,
    IE_ENCRYPTION_KEY = 44,
    IE_AUTH_KEY = 45,
    IE_PROTECTION_LEVEL = 52,
    IE_USER_ID = 53,
    IE_BITRATE = 54,
    IE_DISPLAY_NAME = 55,
};

inline constexpr std::size_t kMaxElementLength = 255;

/// How a call's audio is cut into packets.
struct additionalProvisioning_ {
    std::uint16_t frameSize = 0;
    std::uint16_t frameTime = 0;
    std::uint16_t framesPerPacket = 0;

    bool operator==(const additionalProvisioning_&) const = default;
};

/// The elements of one frame; an absent one is empty or 0. Texts point into the frame and end at their first NUL.
struct ivp_ies_ {
    std::string_view called_number;
    std::string_view calling_number;
    std::string_view calling_name;
    std::string_view called_context;
    std::string_view username;
    std::uint32_t capability = 0;  ///< Codec family bits.
    std::uint32_t format = 0;      ///< One codec family.
    std::uint16_t version = 0;
    std::string_view dnid;
    std::string_view cause;
    additionalProvisioning_ provisioning;
    std::uint16_t samplingrate = 0;
    std::uint16_t bitrate = 0;
    std::uint8_t causecode = 0;
    std::string_view enckey;
    std::string_view auth_key;
    std::uint8_t protectionlevel = 0;
    std::uint32_t userid = 0;
    std::string_view displayname;
};

/// Reads the elements of a clear full frame; of two with one code the later wins. Unknown elements and those of the
/// wrong size are logged and skipped. False when the elements do not end with the frame; `ies` keeps those before.
bool ivp_parse_ies(ivp_ies_& ies, std::span<const std::uint8_t> fullFrame);

/// The first element with the code, if it is a text of at most `maxLength` bytes.
std::optional<std::string_view> ivp_ie_retrieve_str(std::span<const std::uint8_t> fullFrame, eIVPProtocolIEKeys code,
                                                    std::size_t maxLength = kMaxElementLength);

// Each adds one element at the frame's `datagram_length`. A value that is too long for an element, or for the frame,
// is refused and leaves the frame as it was.
bool ivp_ie_append_raw(ivp_frame_& frame, eIVPProtocolIEKeys code, std::span<const std::uint8_t> value);
bool ivp_ie_append_str(ivp_frame_& frame, eIVPProtocolIEKeys code, std::string_view text);
bool ivp_ie_append_byte(ivp_frame_& frame, eIVPProtocolIEKeys code, std::uint8_t value);
bool ivp_ie_append_word(ivp_frame_& frame, eIVPProtocolIEKeys code, std::uint16_t value);
bool ivp_ie_append_dword(ivp_frame_& frame, eIVPProtocolIEKeys code, std::uint32_t value);

// Unlike every other number on the wire, these two are little-endian.
bool ivp_ie_append_samplingrate(ivp_frame_& frame, std::uint16_t rate);
bool ivp_ie_append_provisioning(ivp_frame_& frame, const additionalProvisioning_& provisioning);
