#include "messages/value_messages.h"

#include <ostream>
#include <tuple>

#include "foundation/check.h"
#include "messages/message_factory.h"
#include "messages/wire.h"

namespace {

template <std::size_t Count>
using WireValues =
    std::tuple_element_t<Count - 1,
                         std::tuple<wire::Values1, wire::Values2, wire::Values3, wire::Values4, wire::Values5>>;

/// The fields of each structure, in order.
constexpr std::tuple kValueFields{
    std::array{&wire::Values1::value},
    std::array{&wire::Values2::value1, &wire::Values2::value2},
    std::array{&wire::Values3::value1, &wire::Values3::value2, &wire::Values3::value3},
    std::array{&wire::Values4::value1, &wire::Values4::value2, &wire::Values4::value3, &wire::Values4::value4},
    std::array{&wire::Values5::value1, &wire::Values5::value2, &wire::Values5::value3, &wire::Values5::value4,
               &wire::Values5::value5},
};

}  // namespace

template <std::size_t Count>
CVsMsgValues<Count>::CVsMsgValues(const CVsMessage& header, Bytes payload) : CVsMessage(header) {
    const Payload<WireValues<Count>> in{payload};
    for (std::size_t i = 0; i < Count; ++i) values_[i] = (*in).*std::get<Count - 1>(kValueFields)[i];
}

template <std::size_t Count>
void CVsMsgValues<Count>::Serialize(vsPayloadContainer& out, std::size_t offset) const {
    auto payload = wire::Blank<WireValues<Count>>();
    for (std::size_t i = 0; i < Count; ++i) payload.*std::get<Count - 1>(kValueFields)[i] = values_[i];
    CVsMessage::Serialize(&payload.base, out, offset);
}

template <std::size_t Count>
void CVsMsgValues<Count>::PrintValues(std::ostream& out, std::string_view label, std::size_t wideCount,
                                      const std::array<std::string_view, Count - 1>& separators) const {
    const auto shown = [&](std::size_t i) { return i < wideCount ? values_[i] : std::uint32_t(values_[i]); };
    PrintRequest(out, label) << shown(0);
    std::size_t index = 0;
    for (const auto separator : separators) out << separator << shown(++index);
    out << " )";
}

template class CVsMsgValues<1>;
template class CVsMsgValues<2>;
template class CVsMsgValues<3>;
template class CVsMsgValues<4>;
template class CVsMsgValues<5>;

// clang-format off
void CVsMsg1x8::Print(std::ostream& out) const { PrintValues(out, "CVsMsg1x4", 1, {}); }
void CVsMsg1x4::Print(std::ostream& out) const { PrintValues(out, "CVsMsg1x4", 0, {}); }
void CVsMsg2x8::Print(std::ostream& out) const { PrintValues(out, "CVsMsg2x4", 2, {", "}); }
void CVsMsg2x4::Print(std::ostream& out) const { PrintValues(out, "CVsMsg2x4", 0, {", "}); }
void CVsMsg8_4::Print(std::ostream& out) const { PrintValues(out, "CVsMsg8_4", 1, {", "}); }
void CVsMsg3x8::Print(std::ostream& out) const { PrintValues(out, "CVsMsg3x8", 3, {", ", ", "}); }
void CVsMsg3x4::Print(std::ostream& out) const { PrintValues(out, "CVsMsg3x4", 0, {", ", " , "}); }
void CVsMsg8_4_4::Print(std::ostream& out) const { PrintValues(out, "CVsMsg8_4_4", 1, {", ", ""}); }
void CVsMsg4x8::Print(std::ostream& out) const { PrintValues(out, "CVsMsg4x8", 4, {", ", ", ", ", "}); }
void CVsMsg4x4::Print(std::ostream& out) const { PrintValues(out, "CVsMsg4x4", 0, {", ", " , ", " , "}); }
void CVsMsg5x8::Print(std::ostream& out) const { PrintValues(out, "CVsMsg5x8", 5, {", ", ", ", ", ", ", "}); }
// clang-format on

bool CVsMsg1x4::SupportedMessage(Command command) {
    return CVsMsgCreator::Makes<CVsMsg1x4>(command);
}

CVsMsgStr::CVsMsgStr(Command command, std::string_view value) : CVsMessage(command), m_value(value) {
    FC_CHECK(SupportedMessage(command));
}

CVsMsgStr::CVsMsgStr(const CVsMessage& header, Bytes payload)
    : CVsMessage(header), m_value(wire::ReadText(Payload<wire::OneText>(payload)->value)) {}

bool CVsMsgStr::SupportedMessage(Command command) {
    return CVsMsgCreator::Makes<CVsMsgStr>(command);
}

void CVsMsgStr::Serialize(vsPayloadContainer& out, std::size_t offset) const {
    auto payload = wire::Blank<wire::OneText>();
    payload.value = wire::Lend(m_value);
    CVsMessage::Serialize(&payload.base, out, offset);
}

void CVsMsgStr::Print(std::ostream& out) const {
    PrintRequest(out, "CVsMsgStr") << Loggable(m_value) << " )";
}

CVsMsgBytes::CVsMsgBytes(Command command, Bytes value) : CVsMessage(command), m_value(value.begin(), value.end()) {
    FC_CHECK(SupportedMessage(command));
}

CVsMsgBytes::CVsMsgBytes(const CVsMessage& header, Bytes payload) : CVsMessage(header) {
    const Payload<wire::RawData> in{payload};
    m_value.assign(in->value.data, in->value.data + in->value.len);
}

bool CVsMsgBytes::SupportedMessage(Command command) {
    return CVsMsgCreator::Makes<CVsMsgBytes>(command);
}

void CVsMsgBytes::Serialize(vsPayloadContainer& out, std::size_t offset) const {
    auto payload = wire::Blank<wire::RawData>();
    payload.value = {m_value.size(), const_cast<std::uint8_t*>(m_value.data())};
    CVsMessage::Serialize(&payload.base, out, offset);
}

void CVsMsgBytes::Print(std::ostream& out) const {
    PrintLabel(out, "CVsMsgBytes") << ") Value length ( " << m_value.size() << " )";
}
