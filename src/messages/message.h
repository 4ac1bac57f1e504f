#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string_view>
#include <vector>

#include "messages/command.h"

struct ProtobufCMessage;

/// The bytes into which a message serializes itself.
class vsPayloadContainer : public std::vector<std::uint8_t> {
public:
    using vector::vector;

    /// Cuts or zero-fills the container to `offset` bytes, then appends `outer` and, if there is one, `inner`.
    /// Returns the size of the last of them.
    std::size_t Serialize(const ProtobufCMessage& outer, const ProtobufCMessage* inner, std::size_t offset);
};

/// One session message: a command code and, in the subclasses, a payload. By itself it is a message without payload.
///
/// Messages are plain values, so any thread may make and read one. Every subclass has a constructor from its fields
/// and a decoding constructor, which takes the decoded header and the bytes behind it and throws
/// `protobuf_decode_error` if they are not its payload. A text travels up to its first zero byte.
class CVsMessage : public VsCommands {
public:
    using Bytes = std::span<const std::uint8_t>;

    explicit CVsMessage(Command command) : command_(command) {}

    /// Decodes the header of a whole encoded message. Throws `protobuf_decode_error`.
    explicit CVsMessage(Bytes encoded);

    virtual ~CVsMessage() = default;

    Command GetCommand() const { return command_; }
    void SetCommand(Command command) { command_ = command; }

    /// The size of the encoded header, which is where the payload starts.
    std::size_t HeaderSize() const;

    /// Writes the header and the payload to `out`, from `offset` on.
    virtual void Serialize(vsPayloadContainer& out, std::size_t offset) const;

    /// One line for the log. It never shows a key or a password.
    friend std::ostream& operator<<(std::ostream& out, const CVsMessage& message);

    /// `text`, or a placeholder if this command's text holds a key or a password.
    std::string_view Loggable(std::string_view text) const;

protected:
    void Serialize(const ProtobufCMessage* payload, vsPayloadContainer& out, std::size_t offset) const;

    virtual void Print(std::ostream& out) const;

    /// Writes "label(command", with which every log text begins.
    std::ostream& PrintLabel(std::ostream& out, std::string_view label) const;

    /// Writes "label(command) Request( ".
    std::ostream& PrintRequest(std::ostream& out, std::string_view label) const;

private:
    Command command_;
};
