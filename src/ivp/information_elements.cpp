/*
 * Reads and writes the code, length and value triples behind a full frame's header. Parsing walks
 * the frame with `NextElement` and lets `Store` pick the target field from two tables, one for
 * texts and one for numbers of a fixed size. A single text can also be fetched without parsing the
 * rest. The typed append functions encode their value into a small buffer and leave the bounds
 * checks and the growth of the frame to `ivp_ie_append_raw`.
 */
#include "ivp/information_elements.h"

#include <algorithm>
#include <array>
#include <utility>

#include "foundation/bytes.h"
#include "foundation/log.h"
#include "foundation/logging/log_throttle.h"

namespace {

constexpr char kModule[] = "Collections";
constexpr std::size_t kElementHeaderSize = 2;

// What a peer sends decides how often these are written.
LogThrottle overrunLines;
// Each message has a throttle of its own, so the kinds of bad input are counted apart.
LogThrottle unknownElementLines;
LogThrottle wrongByteSizeLines;
LogThrottle wrongSizeLines;
LogThrottle boundaryLines;

struct TextElement {
    eIVPProtocolIEKeys code;
    std::string_view ivp_ies_::*field;
};

// A code listed here is stored as text whatever its length. `ivp_ie_retrieve_str` serves these
// codes only.
constexpr TextElement kTextElements[] = {
    {IE_CALLED_NUMBER, &ivp_ies_::called_number},
    {IE_CALLING_NUMBER, &ivp_ies_::calling_number},
    {IE_CALLING_NAME, &ivp_ies_::calling_name},
    {IE_CALLED_CONTEXT, &ivp_ies_::called_context},
    {IE_USERNAME, &ivp_ies_::username},
    {IE_DNID, &ivp_ies_::dnid},
    {IE_CAUSE, &ivp_ies_::cause},
    {IE_ENCRYPTION_KEY, &ivp_ies_::enckey},
    {IE_AUTH_KEY, &ivp_ies_::auth_key},
    {IE_DISPLAY_NAME, &ivp_ies_::displayname},
};

struct NumberElement {
    eIVPProtocolIEKeys code;
    const char* name;  ///< As logged.
    // The exact length a value must have; `Store` checks it before calling `read`, so the readers
    // below need no checks.
    std::size_t size;
    void (*read)(ivp_ies_&, ByteReader);
};

constexpr NumberElement kNumberElements[] = {
    {IE_CAPABILITY, "capability", 4, [](ivp_ies_& ies, ByteReader in) { ies.capability = in.U32Be(); }},
    {IE_FORMAT, "format", 4, [](ivp_ies_& ies, ByteReader in) { ies.format = in.U32Be(); }},
    {IE_VERSION, "version", 2, [](ivp_ies_& ies, ByteReader in) { ies.version = in.U16Be(); }},
    {IE_PROVISIONING, "provivioning", 6,
     [](ivp_ies_& ies, ByteReader in) {
         // A braced list is evaluated from left to right, which keeps the three reads in wire
         // order.
         ies.provisioning = {in.U16Le(), in.U16Le(), in.U16Le()};
     }},
    {IE_SAMPLING_RATE, "samplingrate", 2, [](ivp_ies_& ies, ByteReader in) { ies.samplingrate = in.U16Le(); }},
    {IE_CAUSE_CODE, "causecode", 1, [](ivp_ies_& ies, ByteReader in) { ies.causecode = in.U8(); }},
    {IE_PROTECTION_LEVEL, "protectionlevel", 1, [](ivp_ies_& ies, ByteReader in) { ies.protectionlevel = in.U8(); }},
    {IE_USER_ID, "userid", 4, [](ivp_ies_& ies, ByteReader in) { ies.userid = in.U32Be(); }},
    {IE_BITRATE, "bitrate", 4, [](ivp_ies_& ies, ByteReader in) { ies.bitrate = in.U32Be() & 0xFFFF; }},
};

template <class Row, std::size_t N>
const Row* FindRow(const Row (&table)[N], std::uint8_t code) {
    const auto* row = std::find_if(table, table + N, [code](const Row& candidate) { return candidate.code == code; });
    return row == table + N ? nullptr : row;
}

struct Element {
    std::uint8_t code;
    ByteSpan value;

    std::string_view Text() const { return ByteReader{value}.Text(value.size()); }
};

/// Nothing at the end of the frame, and at an element that runs past it, which leaves `in` failed.
std::optional<Element> NextElement(ByteReader& in) {
    // A single leftover byte also ends the walk, but without failing `in`; the caller can tell by
    // `Remaining()`.
    if (in.Remaining() < kElementHeaderSize) return std::nullopt;
    const auto code = in.U8();
    // The inner read takes the length byte, the outer one that many bytes. A length of 0 gives an
    // empty value.
    const auto value = in.Bytes(in.U8());
    if (in.Ok()) return Element{code, value};
    FC_LOG_THROTTLED(overrunLines, 2, kModule, "Information element length exceeds message size");
    return std::nullopt;
}

// Tries the text table first, then the numbers. A number of the wrong size leaves its field alone:
// a sampling rate sent in 4 bytes instead of 2 is logged, and `samplingrate` keeps its earlier
// value, or 0.
void Store(ivp_ies_& ies, const Element& element) {
    const auto size = element.value.size();
    if (const auto* text = FindRow(kTextElements, element.code)) {
        ies.*text->field = element.Text();
    } else if (const auto* number = FindRow(kNumberElements, element.code); !number) {
        FC_LOG_THROTTLED(unknownElementLines, 2, kModule,
                         "Ignoring unknown information element " << int{element.code} << " of length " << size);
    } else if (size == number->size) {
        number->read(ies, ByteReader{element.value});
    } else if (number->size == 1) {
        FC_LOG_THROTTLED(wrongByteSizeLines, 2, kModule,
                         "Expecting " << number->name << " to be single byte but was " << size);
    } else {
        FC_LOG_THROTTLED(wrongSizeLines, 2, kModule,
                         "Expecting " << number->name << " to be " << number->size << " bytes long but was " << size);
    }
}

/// Room for the longest numeric value.
using NumberBuffer = std::array<std::uint8_t, 6>;

}  // namespace

bool ivp_parse_ies(ivp_ies_& ies, std::span<const std::uint8_t> fullFrame) {
    // Clears what an earlier frame left, including texts that point into it.
    ies = {};
    ByteReader in{fullFrame};
    in.Skip(kFullFrameHeaderSize);
    while (const auto element = NextElement(in)) Store(ies, *element);
    // The size test catches a frame shorter than its header, and `Remaining()` a stray byte behind
    // the last element. `in.Ok()` is false after an element that ran past the end, which
    // `NextElement` has already logged.
    if (fullFrame.size() >= kFullFrameHeaderSize && in.Remaining() == 0) return in.Ok();
    FC_LOG_THROTTLED(boundaryLines, 2, kModule, "Invalid information element contents, strange boundary");
    return false;
}

std::optional<std::string_view> ivp_ie_retrieve_str(std::span<const std::uint8_t> fullFrame, eIVPProtocolIEKeys code,
                                                    std::size_t maxLength) {
    ByteReader in{fullFrame};
    in.Skip(kFullFrameHeaderSize);
    while (const auto element = NextElement(in)) {
        if (element->code != code) continue;
        // A numeric code or too long a text ends the search, so a later element with the same code
        // is not tried. The limit applies to the length on the wire, before the text is cut at a
        // NUL.
        if (!FindRow(kTextElements, code) || element->value.size() > maxLength) break;
        return element->Text();
    }
    return std::nullopt;
}

bool ivp_ie_append_raw(ivp_frame_& frame, eIVPProtocolIEKeys code, std::span<const std::uint8_t> value) {
    if (value.size() > kMaxElementLength) return false;
    // The writer sees only the free rest of the buffer, so `datagram_length` must not exceed the
    // size of `data`.
    ByteWriter out{std::span{frame.data}.subspan(frame.datagram_length)};
    // A write that fails may have put some bytes into the buffer, but they lie beyond
    // `datagram_length`, which has not moved.
    if (!out.U8(code).U8(value.size()).Bytes(value).Ok()) return false;
    // Two bytes more than the value: a 4-byte number behind a bare 14-byte header makes the frame
    // 20 bytes long.
    frame.datagram_length += out.Size();
    return true;
}

// No terminating NUL is added; the length byte marks the end.
bool ivp_ie_append_str(ivp_frame_& frame, eIVPProtocolIEKeys code, std::string_view text) {
    return ivp_ie_append_raw(frame, code, AsBytes(text));
}

bool ivp_ie_append_byte(ivp_frame_& frame, eIVPProtocolIEKeys code, std::uint8_t value) {
    return ivp_ie_append_raw(frame, code, {&value, 1});
}

bool ivp_ie_append_word(ivp_frame_& frame, eIVPProtocolIEKeys code, std::uint16_t value) {
    NumberBuffer buffer;
    // `Written()` covers just the bytes put in, so the rest of the uninitialised buffer is not
    // sent.
    return ivp_ie_append_raw(frame, code, ByteWriter{buffer}.U16Be(value).Written());
}

bool ivp_ie_append_dword(ivp_frame_& frame, eIVPProtocolIEKeys code, std::uint32_t value) {
    NumberBuffer buffer;
    return ivp_ie_append_raw(frame, code, ByteWriter{buffer}.U32Be(value).Written());
}

bool ivp_ie_append_samplingrate(ivp_frame_& frame, std::uint16_t rate) {
    NumberBuffer buffer;
    // A rate of 8000, 0x1F40, goes out as the bytes 40 1F.
    return ivp_ie_append_raw(frame, IE_SAMPLING_RATE, ByteWriter{buffer}.U16Le(rate).Written());
}

bool ivp_ie_append_provisioning(ivp_frame_& frame, const additionalProvisioning_& provisioning) {
    NumberBuffer buffer;
    ByteWriter out{buffer};
    // Three words fill `NumberBuffer` exactly; a longer value would need a larger buffer.
    out.U16Le(provisioning.frameSize).U16Le(provisioning.frameTime).U16Le(provisioning.framesPerPacket);
    return ivp_ie_append_raw(frame, IE_PROVISIONING, out.Written());
}
