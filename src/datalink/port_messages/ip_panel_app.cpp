#include "datalink/port_messages/ip_panel_app.h"

#include "foundation/bytes.h"

namespace {

/// Between the type and a port message: zero when sent, not read.
constexpr std::size_t kPortMessagePadding = 2;

ByteVector Envelope(IpPanelAppType type, std::uint8_t first, std::uint8_t second) {
    ByteVector message;
    ByteWriter::Appending(message).U32Be(static_cast<std::uint32_t>(type)).U8(first).U8(second);
    return message;
}

ByteVector Append(ByteVector bytes, const Datacom::port_msg_t& message) {
    ByteWriter::Appending(bytes).U8(message.code).Bytes(message.body);
    return bytes;
}

}  // namespace

std::optional<CDataNetworkConfig> CDataNetworkConfig::Parse(const ip_panel_app_if_msg_nwk_connection_type_t& body) {
    ByteReader in{body.bytes};
    const CDataNetworkConfig config{.channel = in.U16Be(),
                                    .min_jb = in.U16Be(),
                                    .max_jb = in.U16Be(),
                                    .codec = in.U8(),
                                    .fec_level = in.U8(),
                                    .silencesuppr = in.U8(),
                                    .noisefilter = in.U8(),
                                    .echocancel = in.U8()};
    if (!in.Ok()) return std::nullopt;
    return config;
}

namespace Datacom {

std::optional<port_msg_t> UnwrapPortMessage(ByteSpan body) {
    ByteReader in{body};
    in.Skip(kPortMessagePadding);
    const auto code = in.U8();
    const auto rest = in.Rest();
    if (!in.Ok()) return std::nullopt;
    return port_msg_t{code, {rest.begin(), rest.end()}};
}

ByteVector WrapPortMessage(const port_msg_t& message) {
    return Append(Envelope(IpPanelAppType::PortMessage, 0, 0), message);
}

ByteVector ProcessingAudioMessage(bool enabled) {
    return Envelope(IpPanelAppType::ProcessingAudio, enabled, 0);
}

ByteVector DspSilenceDetectionMessage(bool enabled) {
    return Envelope(IpPanelAppType::DspSilenceDetection, 0, enabled);
}

ByteVector BarePortMessage(const port_msg_t& message) {
    return Append({}, message);
}

}  // namespace Datacom
