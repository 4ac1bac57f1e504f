/*
 * Reads the bodies of matrix messages into structs, field by field in wire order. Most parsers
 * read first and check once at the end: `IfComplete` drops the result if any read ran past the
 * body. Variable parts are first cut to the bytes that are left, so a short text is kept rather
 * than refused.
 */
#include "datalink/port_messages/from_matrix.h"

#include <algorithm>
#include <utility>

#include "foundation/bytes.h"

namespace Datacom {
namespace {

constexpr std::uint8_t kRateBits = 0x0F;
constexpr std::size_t kDisconnectReasonField = 40;

/// `parsed`, unless reading it ran past the end.
template <class Parsed>
std::optional<Parsed> IfComplete(const ByteReader& in, Parsed parsed) {
    // The check can wait until here because the caller's reads, including those within the other
    // argument, are done before the function is entered.
    if (!in.Ok()) return std::nullopt;
    return parsed;
}

}  // namespace

std::optional<page_select_t> page_select_t::Parse(Body body) {
    ByteReader in{body};
    const auto page = in.U8();
    // The region is byte 7, so a body under 8 bytes gives nothing.
    in.Skip(6);
    return IfComplete(in, page_select_t{.page = page, .region = in.U8()});
}

std::optional<indication_data_t> indication_data_t::Parse(Body body) {
    ByteReader in{body};
    // Braced initialisers run from left to right, so the order of the fields is the order of the
    // bytes. Only the low half of the rate byte counts: 0x2A gives 10.
    return IfComplete(in, indication_data_t{.key = in.U8(),
                                            .page = in.U8(),
                                            .rate = static_cast<std::uint8_t>(in.U8() & kRateBits),
                                            .indication = in.U8(),
                                            .region = in.U8(),
                                            .value = in.U8()});
}

std::optional<multiple_pot_position_t> multiple_pot_position_t::Parse(Body body) {
    ByteReader in{body};
    return IfComplete(in, multiple_pot_position_t{in.U8(), in.U8(), in.U8(), in.U8(), in.Rest()});
}

std::optional<KeyLabel> KeyLabel::Parse(Body body) {
    ByteReader in{body};
    KeyLabel label{.region = in.U8(), .key = in.U8(), .page = in.U8(), .offset = in.U8(), .flags = in.U16Be()};
    in.Skip(1);
    label.length = in.U8();
    // With a length of 5 and 7 bytes left, 3 units are read and one byte remains. A text cut short
    // thus leaves too little for an extension.
    label.text.resize(std::min<std::size_t>(label.length, in.Remaining() / sizeof(char16_t)));
    for (auto& unit : label.text) unit = in.U16Be();
    if (in.Remaining() >= sizeof(std::uint32_t)) label.extension = in.U32Be();
    return IfComplete(in, std::move(label));
}

std::optional<matrix_version_t> matrix_version_t::Parse(Body body) {
    ByteReader in{body};
    return IfComplete(in, matrix_version_t{.rackMajor = in.U16Be(),
                                           .rackMinor = in.U16Be(),
                                           .revision = in.U16Be(),
                                           .systemMajor = in.U8(),
                                           .systemMinor = in.U8()});
}

std::optional<DpiConnectionDisconnectRequest_t> DpiConnectionDisconnectRequest_t::Parse(Body body) {
    // The size is capped by the body, so even an empty one gives a result.
    const auto reason = ByteReader{body}.Text(std::min(body.size(), kDisconnectReasonField));
    return DpiConnectionDisconnectRequest_t{std::string{reason}};
}

std::optional<DpiTelephony_ConnectIncomingRequest_t> DpiTelephony_ConnectIncomingRequest_t::Parse(Body body) {
    return DpiTelephony_ConnectIncomingRequest_t{std::string{ByteReader{body}.Text(body.size())}};
}

std::optional<DpiTelephony_ConnectReply_t> DpiTelephony_ConnectReply_t::Parse(Body body) {
    ByteReader in{body};
    return IfComplete(in, DpiTelephony_ConnectReply_t{in.U8() != 0});
}

std::optional<DpiTelephony_DisconnectRequest_t> DpiTelephony_DisconnectRequest_t::Parse(Body body) {
    ByteReader in{body};
    // Read as little-endian, unlike the wider fields above.
    return IfComplete(in, DpiTelephony_DisconnectRequest_t{static_cast<std::int32_t>(in.U32Le())});
}

std::optional<DpiTelephony_DialInfo_t> DpiTelephony_DialInfo_t::Parse(Body body) {
    ByteReader in{body};
    const std::uint8_t length = in.U8();
    // A length of 10 with 4 bytes left gives 4 characters, while `length` stays 10.
    const auto text = AsText(in.Bytes(std::min<std::size_t>(length, in.Remaining())));
    return IfComplete(in, DpiTelephony_DialInfo_t{std::string{text}, length});
}

}  // namespace Datacom
