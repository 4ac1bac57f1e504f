#include "datalink/hdlc/hdlc_frame.h"

#include <algorithm>
#include <array>

#include "foundation/bytes.h"
#include "foundation/hex_dump.h"
#include "foundation/log.h"

namespace {

constexpr const char* kModule = "DCOM-HDLC";

constexpr std::size_t kAddress = 0;
constexpr std::size_t kControl = 1;
constexpr std::size_t kSecondControl = 2;
constexpr std::size_t kInformation = 3;
constexpr std::size_t kFcsSize = 2;
constexpr std::size_t kFlagsSize = 2;

constexpr std::uint8_t kFrameTypeBits = 0x03;
constexpr std::uint8_t kSupervisoryTypeBits = 0x0C;
constexpr std::uint8_t kPollFinal = 0x01;
constexpr std::uint8_t kUnnumberedPollFinal = 0x10;

constexpr auto crc16_table = [] {
    constexpr unsigned kReflectedPolynomial = 0x8408;
    std::array<std::uint16_t, 256> table{};
    for (unsigned octet = 0; octet < table.size(); ++octet) {
        unsigned remainder = octet;
        for (int bit = 0; bit < 8; ++bit) remainder = (remainder >> 1) ^ ((remainder & 1) ? kReflectedPolynomial : 0);
        table[octet] = static_cast<std::uint16_t>(remainder);
    }
    return table;
}();

bool NeedsEscape(std::uint8_t octet) {
    return octet == CHdlcFrame::kFlag || octet == CHdlcFrame::kEscape;
}

const char* AddressName(CHdlcFrame::AddressType address) {
    if (address == CHdlcFrame::COMMAND) return "Command";
    return address == CHdlcFrame::RESPONSE ? "Response" : "Unknown";
}

}  // namespace

CHdlcFrame::CHdlcFrame(AddressType address, std::span<const std::uint8_t> information)
    : octets_(kInformation + information.size() + kFcsSize) {
    octets_[kAddress] = address;
    std::copy(information.begin(), information.end(), octets_.begin() + kInformation);
}

CHdlcFrame::CHdlcFrame(FrameType type, AddressType address, ControlType control)
    : octets_((type == U_FRAME ? kSecondControl : kInformation) + kFcsSize) {
    octets_[kAddress] = address;
    octets_[kControl] = std::uint8_t{control} | std::uint8_t{type};
}

std::optional<CHdlcFrame> CHdlcFrame::Parse(std::span<const std::uint8_t> octets) {
    if (octets.size() < kSecondControl + kFcsSize) return std::nullopt;
    CHdlcFrame frame;
    frame.octets_.assign(octets.begin(), octets.end());
    if (frame.GetFrameType() != U_FRAME && octets.size() < kInformation + kFcsSize) return std::nullopt;
    return frame;
}

std::uint16_t CHdlcFrame::CRC16(std::span<const std::uint8_t> octets) {
    std::uint16_t remainder = 0xFFFF;
    for (const auto octet : octets) remainder = (remainder >> 8) ^ crc16_table[(remainder ^ octet) & 0xFF];
    return static_cast<std::uint16_t>(~remainder);
}

bool CHdlcFrame::Fits(std::span<const std::uint8_t> information) {
    // The two control octets and the FCS change from one transmission to the next, and each may need an escape.
    constexpr std::size_t kWorstOverhead = kFlagsSize + 1 + 2 * (2 + kFcsSize);
    const auto escapes = static_cast<std::size_t>(std::count_if(information.begin(), information.end(), NeedsEscape));
    return information.size() + escapes + kWorstOverhead <= kMaxImageSize;
}

std::span<const std::uint8_t> CHdlcFrame::GetData() {
    const auto fcs = CRC16(Checked());
    octets_[octets_.size() - 2] = static_cast<std::uint8_t>(fcs);
    octets_[octets_.size() - 1] = static_cast<std::uint8_t>(fcs >> 8);

    image_.clear();
    image_.reserve(2 * octets_.size() + kFlagsSize);
    image_.push_back(kFlag);
    for (const auto octet : octets_) {
        if (NeedsEscape(octet)) image_.push_back(kEscape);
        image_.push_back(NeedsEscape(octet) ? octet ^ kEscapeMask : octet);
    }
    image_.push_back(kFlag);
    return image_;
}

bool CHdlcFrame::VerifyCRC() const {
    return ByteReader{std::span{octets_}.last(kFcsSize)}.U16Le() == CRC16(Checked());
}

CHdlcFrame::FrameType CHdlcFrame::GetFrameType() const {
    const auto bits = octets_[kControl] & kFrameTypeBits;
    return bits == S_FRAME || bits == U_FRAME ? static_cast<FrameType>(bits) : I_FRAME;
}

CHdlcFrame::AddressType CHdlcFrame::GetAddressType() const {
    return static_cast<AddressType>(octets_[kAddress]);
}

CHdlcFrame::ControlType CHdlcFrame::GetControlType() const {
    if (GetFrameType() == I_FRAME) return kNoControl;
    const int bits = GetFrameType() == S_FRAME ? kSupervisoryTypeBits : ~kUnnumberedPollFinal;
    return static_cast<ControlType>(octets_[kControl] & bits);
}

std::uint8_t CHdlcFrame::GetFrameSequence() const {
    return GetFrameType() == I_FRAME ? octets_[kControl] >> 1 : 0;
}

void CHdlcFrame::SetFrameSequence(std::uint8_t sequence) {
    if (GetFrameType() == I_FRAME) octets_[kControl] = static_cast<std::uint8_t>(sequence << 1);
}

std::uint8_t CHdlcFrame::GetAcknowledgedSequence() const {
    return GetFrameType() == U_FRAME ? 0 : octets_[kSecondControl] >> 1;
}

void CHdlcFrame::SetAcknowledgeSequence(std::uint8_t sequence) {
    if (GetFrameType() == U_FRAME) return;
    octets_[kSecondControl] = static_cast<std::uint8_t>(sequence << 1 | (octets_[kSecondControl] & kPollFinal));
}

bool CHdlcFrame::GetPollFinal() const {
    return GetFrameType() == U_FRAME ? octets_[kControl] & kUnnumberedPollFinal : octets_[kSecondControl] & kPollFinal;
}

void CHdlcFrame::SetPollFinal(bool set) {
    const bool unnumbered = GetFrameType() == U_FRAME;
    auto& octet = octets_[unnumbered ? kControl : kSecondControl];
    const auto bit = unnumbered ? kUnnumberedPollFinal : kPollFinal;
    octet = static_cast<std::uint8_t>(set ? octet | bit : octet & ~bit);
}

std::span<const std::uint8_t> CHdlcFrame::GetPayloadData() const {
    return GetFrameType() == I_FRAME ? Checked().subspan(kInformation) : std::span<const std::uint8_t>{};
}

std::string CHdlcFrame::Dump() const {
    const auto flag = HexDump(std::array{kFlag});
    if (GetFrameType() != I_FRAME) return flag + HexDump(octets_) + flag;
    return flag + HexDump(Checked().first(kInformation)) + "<" + std::to_string(GetPayloadData().size()) + " octets> " +
           flag;
}

void CHdlcFrame::Print() const {
    const auto type = GetFrameType();
    FC_LOG(64, kModule, "CHdlcFrame: Frame Dump:");
    if (type == I_FRAME) {
        FC_LOG(64, kModule, "\tType: I-Frame - Payload size: " << GetPayloadData().size());
    } else {
        FC_LOG(64, kModule, (type == S_FRAME ? "\tType: S-Frame" : "\tType: U-Frame"));
    }
    FC_LOG(64, kModule, "\tAddress: " << AddressName(GetAddressType()));
    if (type != I_FRAME) FC_LOG(64, kModule, "\tControl: " << std::hex << int{GetControlType()});
    if (type != U_FRAME) FC_LOG(64, kModule, "\tAck sequence: " << std::hex << int{GetAcknowledgedSequence()});
    if (type == I_FRAME) FC_LOG(64, kModule, "\tFrame sequence: " << std::hex << int{GetFrameSequence()});
    if (GetPollFinal()) FC_LOG(64, kModule, "\tPoll/Final: Set");
}

std::span<const std::uint8_t> CHdlcFrame::Checked() const {
    return std::span{octets_}.first(octets_.size() - kFcsSize);
}
