#pragma once

// The general-purpose messages: one to five numbers, a text, or a block of bytes. The command alone says what they
// mean. Every number travels as 64 bits; the narrow classes (x4, _4) differ only in what they take and print.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "messages/message.h"

/// A message of `Count` numbers.
template <std::size_t Count>
class CVsMsgValues : public CVsMessage {
public:
    CVsMsgValues(const CVsMessage& header, Bytes payload);

    void Serialize(vsPayloadContainer& out, std::size_t offset) const override;

protected:
    CVsMsgValues(Command command, const std::array<std::uint64_t, Count>& values)
        : CVsMessage(command), values_(values) {}

    std::uint64_t Value(std::size_t index) const { return values_[index]; }

    /// Prints the first `wideCount` values whole and the low 32 bits of the others.
    void PrintValues(std::ostream& out, std::string_view label, std::size_t wideCount,
                     const std::array<std::string_view, Count - 1>& separators) const;

private:
    std::array<std::uint64_t, Count> values_{};
};

class CVsMsg1x8 : public CVsMsgValues<1> {
public:
    using CVsMsgValues::CVsMsgValues;
    CVsMsg1x8(Command command, std::uint64_t value) : CVsMsgValues(command, std::array{value}) {}

    std::uint64_t Get_request() const { return Value(0); }

private:
    void Print(std::ostream& out) const override;
};

class CVsMsg2x8 : public CVsMsgValues<2> {
public:
    using CVsMsgValues::CVsMsgValues;
    CVsMsg2x8(Command command, std::uint64_t value1, std::uint64_t value2) : CVsMsgValues(command, {value1, value2}) {}

    std::uint64_t Get_value1() const { return Value(0); }
    std::uint64_t Get_value2() const { return Value(1); }

private:
    void Print(std::ostream& out) const override;
};

class CVsMsg3x8 : public CVsMsgValues<3> {
public:
    using CVsMsgValues::CVsMsgValues;
    CVsMsg3x8(Command command, std::uint64_t value1, std::uint64_t value2, std::uint64_t value3)
        : CVsMsgValues(command, {value1, value2, value3}) {}

    std::uint64_t Get_value1() const { return Value(0); }
    std::uint64_t Get_value2() const { return Value(1); }
    std::uint64_t Get_value3() const { return Value(2); }

private:
    void Print(std::ostream& out) const override;
};

class CVsMsg4x8 : public CVsMsgValues<4> {
public:
    using CVsMsgValues::CVsMsgValues;
    CVsMsg4x8(Command command, std::uint64_t value1, std::uint64_t value2, std::uint64_t value3, std::uint64_t value4)
        : CVsMsgValues(command, {value1, value2, value3, value4}) {}

    std::uint64_t Get_request1() const { return Value(0); }
    std::uint64_t Get_request2() const { return Value(1); }
    std::uint64_t Get_request3() const { return Value(2); }
    std::uint64_t Get_request4() const { return Value(3); }

private:
    void Print(std::ostream& out) const override;
};

class CVsMsg5x8 : public CVsMsgValues<5> {
public:
    using CVsMsgValues::CVsMsgValues;
    CVsMsg5x8(Command command, std::uint64_t value1, std::uint64_t value2, std::uint64_t value3, std::uint64_t value4,
              std::uint64_t value5)
        : CVsMsgValues(command, {value1, value2, value3, value4, value5}) {}

    std::uint64_t Get_request1() const { return Value(0); }
    std::uint64_t Get_request2() const { return Value(1); }
    std::uint64_t Get_request3() const { return Value(2); }
    std::uint64_t Get_request4() const { return Value(3); }
    std::uint64_t Get_request5() const { return Value(4); }

private:
    void Print(std::ostream& out) const override;
};

class CVsMsg1x4 : public CVsMsg1x8 {
public:
    CVsMsg1x4(Command command, std::uint32_t value) : CVsMsg1x8(command, value) {}
    CVsMsg1x4(const CVsMessage& header, Bytes payload) : CVsMsg1x8(header, payload) {}

    /// Whether a received `command` becomes this class. Any command may be sent in it.
    static bool SupportedMessage(Command command);

private:
    void Print(std::ostream& out) const override;
};

class CVsMsg2x4 : public CVsMsg2x8 {
public:
    CVsMsg2x4(Command command, std::uint32_t value1, std::uint32_t value2) : CVsMsg2x8(command, value1, value2) {}
    CVsMsg2x4(const CVsMessage& header, Bytes payload) : CVsMsg2x8(header, payload) {}

private:
    void Print(std::ostream& out) const override;
};

class CVsMsg8_4 : public CVsMsg2x8 {
public:
    CVsMsg8_4(Command command, std::uint64_t value1, std::uint32_t value2) : CVsMsg2x8(command, value1, value2) {}
    CVsMsg8_4(const CVsMessage& header, Bytes payload) : CVsMsg2x8(header, payload) {}

private:
    void Print(std::ostream& out) const override;
};

class CVsMsg3x4 : public CVsMsg3x8 {
public:
    CVsMsg3x4(Command command, std::uint32_t value1, std::uint32_t value2, std::uint32_t value3)
        : CVsMsg3x8(command, value1, value2, value3) {}
    CVsMsg3x4(const CVsMessage& header, Bytes payload) : CVsMsg3x8(header, payload) {}

private:
    void Print(std::ostream& out) const override;
};

class CVsMsg8_4_4 : public CVsMsg3x8 {
public:
    CVsMsg8_4_4(Command command, std::uint64_t value1, std::uint32_t value2, std::uint32_t value3)
        : CVsMsg3x8(command, value1, value2, value3) {}
    CVsMsg8_4_4(const CVsMessage& header, Bytes payload) : CVsMsg3x8(header, payload) {}

private:
    void Print(std::ostream& out) const override;
};

class CVsMsg4x4 : public CVsMsg4x8 {
public:
    CVsMsg4x4(Command command, std::uint32_t value1, std::uint32_t value2, std::uint32_t value3, std::uint32_t value4)
        : CVsMsg4x8(command, value1, value2, value3, value4) {}
    CVsMsg4x4(const CVsMessage& header, Bytes payload) : CVsMsg4x8(header, payload) {}

private:
    void Print(std::ostream& out) const override;
};

/// One text: a name, or a key=value record.
class CVsMsgStr : public CVsMessage {
public:
    /// `command` must be a supported one.
    CVsMsgStr(Command command, std::string_view value);
    CVsMsgStr(const CVsMessage& header, Bytes payload);

    static bool SupportedMessage(Command command);

    void Serialize(vsPayloadContainer& out, std::size_t offset) const override;

    std::string m_value;

private:
    void Print(std::ostream& out) const override;
};

/// Opaque data from one participant to another.
class CVsMsgBytes : public CVsMessage {
public:
    /// `command` must be a supported one.
    CVsMsgBytes(Command command, Bytes value);
    CVsMsgBytes(const CVsMessage& header, Bytes payload);

    static bool SupportedMessage(Command command);

    void Serialize(vsPayloadContainer& out, std::size_t offset) const override;

    std::vector<std::uint8_t> m_value;

private:
    void Print(std::ostream& out) const override;
};
