/*
 * Reverses the multi-byte fields of a message body in place, at offsets chosen by the message
 * code. The direction decides whether that code is read as a panel's or a matrix's, so each
 * message must go to the conversion for its sender.
 */
#include "datalink/port_messages/endian_converter.h"

#include <algorithm>
#include <initializer_list>

#include "foundation/bytes.h"

using Datacom::MatrixCode;
using Datacom::PanelCode;
using Datacom::port_msg_t;

namespace {

// Messages of a panel that this one never sends.
constexpr PanelCode kPanelMessage94{0x94};
constexpr PanelCode kPanelMessageAA{0xAA};

// Offsets in the body of a key label.
constexpr std::size_t kLabelFlags = 4;
constexpr std::size_t kLabelLength = 7;
constexpr std::size_t kLabelText = 8;

/// Reverses the fields of one type that start at these offsets of the body.
template <class Field>
void Swap(MutableByteSpan body, std::initializer_list<std::size_t> offsets) {
    for (const auto offset : offsets) {
        // In a body of 8 bytes, a 16-bit field at 7 would need a ninth byte and is skipped, while
        // one at 0 is still swapped.
        if (offset + sizeof(Field) > body.size()) continue;
        const auto field = body.subspan(offset, sizeof(Field));
        // Working byte by byte lets fields start at odd offsets, such as 7 or 11.
        std::reverse(field.begin(), field.end());
    }
}

void SwapKeyLabel(MutableByteSpan body) {
    Swap<std::uint16_t>(body, {kLabelFlags});
    if (body.size() <= kLabelLength) return;
    // The extension follows the text, so its place depends on the length byte: 3 units put it at 8
    // + 3 * 2 = 14. If the text is cut short, this offset lies past the end and the last swap does
    // nothing.
    const auto extension = kLabelText + body[kLabelLength] * sizeof(char16_t);
    for (auto unit = kLabelText; unit < extension; unit += sizeof(char16_t)) Swap<char16_t>(body, {unit});
    Swap<std::uint32_t>(body, {extension});
}

}  // namespace

void DPIEndianConverter::ConvertToBigEndian(port_msg_t& message) {
    const PanelCode code{message.code};
    if (code == PanelCode::PanelTypeReply) {
        Swap<std::uint16_t>(message.body, {0});
    } else if (code == PanelCode::PanelInformation) {
        Swap<std::uint16_t>(message.body, {0, 7, 11, 15});
    } else if (code == kPanelMessage94) {
        Swap<std::uint32_t>(message.body, {4});
    } else if (code == kPanelMessageAA) {
        Swap<std::uint16_t>(message.body, {10});
        Swap<std::uint32_t>(message.body, {28});
    }
}

void DPIEndianConverter::ConvertToBigEndian(const port_msg_t& message, port_msg_t& out) {
    out = message;
    ConvertToBigEndian(out);
}

void DPIEndianConverter::ConvertToLittleEndian(port_msg_t& message) {
    const MatrixCode code{message.code};
    if (code == MatrixCode::PanelTypeRequest) {
        Swap<std::uint16_t>(message.body, {0, 2});
    } else if (code == MatrixCode::MatrixVersion) {
        Swap<std::uint16_t>(message.body, {0, 2, 4});
    } else if (code == MatrixCode::KeyLabel) {
        SwapKeyLabel(message.body);
    }
}

void DPIEndianConverter::ConvertToLittleEndian(const port_msg_t& message, port_msg_t& out) {
    out = message;
    ConvertToLittleEndian(out);
}
