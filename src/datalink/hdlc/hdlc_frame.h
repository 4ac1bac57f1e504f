#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

/// One frame of the link, which runs in extended asynchronous balanced mode. A plain value.
///
/// On the wire: flag, address, one control octet (U-frame) or two, the information (I-frame), the FCS low octet first,
/// flag. Everything between the flags is byte-stuffed.
class CHdlcFrame {
public:
    enum FrameType : std::uint8_t { S_FRAME = 1, I_FRAME = 2, U_FRAME = 3 };
    enum AddressType : std::uint8_t { COMMAND = 1, RESPONSE = 3 };

    /// The first control octet without sequence number and poll/final bit.
    enum ControlType : std::uint8_t {
        S_RR = 0x00,
        S_REJ = 0x04,  ///< What standard HDLC calls RNR; the peers know it as REJ.
        U_UA = 0x63,
        U_SABME = 0x6F,
        kNoControl = 0xFF,  ///< Of an I-frame.
    };

    static constexpr std::uint8_t kFlag = 0x7E;
    static constexpr std::uint8_t kEscape = 0x7D;
    static constexpr std::uint8_t kEscapeMask = 0x20;  ///< Flipped in the octet after an escape.
    static constexpr std::uint8_t kLastSequence = 127;

    /// The longest stuffed frame that a receiver takes, flags included.
    static constexpr std::size_t kMaxImageSize = 4096;

    /// An I-frame, with both sequence numbers 0.
    CHdlcFrame(AddressType address, std::span<const std::uint8_t> information);

    /// An S- or U-frame.
    CHdlcFrame(FrameType type, AddressType address, ControlType control);

    /// A received frame, from the unstuffed octets between its flags; nothing when they are too few for its type.
    static std::optional<CHdlcFrame> Parse(std::span<const std::uint8_t> octets);

    /// The FCS of RFC 1662.
    static std::uint16_t CRC16(std::span<const std::uint8_t> octets);

    /// Whether an I-frame with this information stays within kMaxImageSize, whatever its sequence numbers.
    static bool Fits(std::span<const std::uint8_t> information);

    static constexpr std::uint8_t NextSequence(std::uint8_t sequence) { return (sequence + 1) & kLastSequence; }
    static constexpr std::uint8_t PreviousSequence(std::uint8_t sequence) { return (sequence - 1) & kLastSequence; }

    /// Brings the FCS up to date and gives the transmit image, valid until the next call.
    std::span<const std::uint8_t> GetData();
    bool VerifyCRC() const;

    FrameType GetFrameType() const;
    AddressType GetAddressType() const;
    ControlType GetControlType() const;

    /// N(S) of an I-frame; the other frames read 0 and ignore the setter.
    std::uint8_t GetFrameSequence() const;
    void SetFrameSequence(std::uint8_t sequence);

    /// N(R) of an I- or S-frame; a U-frame reads 0 and ignores the setter.
    std::uint8_t GetAcknowledgedSequence() const;
    void SetAcknowledgeSequence(std::uint8_t sequence);

    bool GetPollFinal() const;
    void SetPollFinal(bool set);

    /// Empty unless this is an I-frame.
    std::span<const std::uint8_t> GetPayloadData() const;

    /// The unstuffed frame in hexadecimal. Information may hold a password, so it appears as a length, in place of
    /// itself and of the FCS that was computed from it.
    std::string Dump() const;

    /// Logs the fields at level 64.
    void Print() const;

private:
    CHdlcFrame() = default;

    std::span<const std::uint8_t> Checked() const;

    std::vector<std::uint8_t> octets_;  ///< Address to FCS, unstuffed.
    std::vector<std::uint8_t> image_;
};
