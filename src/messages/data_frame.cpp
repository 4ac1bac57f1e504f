/*
 * A frame is a source address, a destination address and a serialized message, in that order.
 * Building one counts it as sent, while a receiver has to call `MarkAsReceived` itself. Both feed
 * one static table with a row for each listed command, which the print methods turn into JSON. The
 * table is shared by all frames and is never reset here.
 */
#include "messages/data_frame.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <sstream>

#include "foundation/bytes.h"
#include "foundation/json/json.h"
#include "foundation/log.h"

namespace {

constexpr std::size_t kAddressSize = IVP_DataFrame::kAddressesSize / 2;

// The two counters are updated separately, so a reader may see a message counted whose bytes are
// not added yet.
struct Traffic {
    std::atomic<std::uint32_t> count{0};
    std::atomic<std::uint64_t> bytes{0};
};

struct StatisticsRow {
    const char* name;
    CVsMessage::Command code;
    Traffic sent{};
    Traffic received{};
};

// Takes the name from the enumerator itself, so that the printed key cannot drift from the code.
#define ROW(command) \
    { #command, CVsMessage::command }

/// The first row counts every command that has none of its own.
constinit StatisticsRow stats[] = {
    {"CMD_Others", CVsMessage::CMD_NONE},
    ROW(CMD_LOG_EVENT),
    ROW(CMD_AUTHENTICATED),
    ROW(CMD_ROUTER_AUTHENTICATED),
    ROW(CMD_USE_ENCRYPTION_KEY),
    ROW(CMD_USE_ENCRYPTION_KEY_OK),
    ROW(CMD_USE_ENCRYPTION_KEY_FAILED),
    ROW(CMD_SERVER_LIST),
    ROW(CMD_ADD_UPDATE_SERVER),
    ROW(CMD_DELETE_SERVER),
    ROW(CMD_UPDATE_SERVER_UP),
    ROW(CMD_GET_CONFS),
    ROW(CMD_CONF_LIST),
    ROW(CMD_CONF_PARTICIPANT_LIST),
    ROW(CMD_UPDATE_CONF_PARTICIPANT),
    ROW(CMD_GET_CONF_LINKS),
    ROW(CMD_CONF_LINKS_LIST),
    ROW(CMD_CONF_LINKS_IFB),
    ROW(CMD_UPDATE_CONF_STATUS),
    ROW(CMD_UPDATE_CONF_STATUS_OK),
    ROW(CMD_UPDATE_CONF_STATUS_FAILED),
    ROW(CMD_UPDATE_CONF_CALL),
    ROW(CMD_CONF_CALL_FROM_PARTICIPANT),
    ROW(CMD_UPDATE_CONF_CALL_OK),
    ROW(CMD_UPDATE_CONF_CALL_FAILED),
    ROW(CMD_FC_UPDATE_CLIENT_STATUS),
    ROW(CMD_TC_UPDATE_CLIENT_STATUS),
    ROW(CMD_UPDATE_CONF_VOLUME),
    ROW(CMD_UPDATE_CONF_VOLUME_OK),
    ROW(CMD_UPDATE_CONF_VOLUME_FAILED),
    ROW(CMD_FC_UPDATE_CLIENT_MASTER),
    ROW(CMD_FC_SET_CLIENT_DISPLAY_NAME),
    ROW(CMD_TC_SET_CLIENT_DISPLAY_NAME),
};

#undef ROW

void AddMessage(CVsMessage::Command command, std::size_t size, bool sent) {
    auto* row = std::ranges::find(stats, command, &StatisticsRow::code);
    // A command without a row lands in the first one, which therefore has to stay first.
    if (row == std::end(stats)) row = std::begin(stats);
    auto& traffic = sent ? row->sent : row->received;
    traffic.count.fetch_add(1, std::memory_order_relaxed);
    traffic.bytes.fetch_add(size, std::memory_order_relaxed);
}

// Adds nothing for a direction without messages. `StringRef` does not copy the name, so it must
// outlive the document; string literals do.
void AddTraffic(JSONValue& row, const char* name, const Traffic& traffic, NorvastaMemoryPoolAllocator& allocator) {
    const auto count = traffic.count.load(std::memory_order_relaxed);
    if (count == 0) return;
    JSONValue entry{rapidjson::kObjectType};
    entry.AddMember("cnt", count, allocator);
    entry.AddMember("size", traffic.bytes.load(std::memory_order_relaxed), allocator);
    row.AddMember(rapidjson::StringRef(name), entry, allocator);
}

}  // namespace

// The message is serialized behind room for the addresses, which are filled in last. Only the
// message counts as traffic: with 16 address bytes, a frame of 116 bytes adds 100.
IVP_DataFrame::IVP_DataFrame(const IVPAddress& source, const IVPAddress& destination, const CVsMessage& message) {
    message.Serialize(*this, kAddressesSize);
    AddMessage(message.GetCommand(), size() - kAddressesSize, true);
    ByteWriter{*this}.U64Be(source.value).U64Be(destination.value);
}

IVPAddress IVP_DataFrame::Source() const {
    return IVPAddress{ByteReader{*this}.U64Be()};
}

IVPAddress IVP_DataFrame::Destination() const {
    ByteReader in{*this};
    in.Skip(kAddressSize);
    return IVPAddress{in.U64Be()};
}

// The result is a view into this frame, valid only while its bytes stay in place.
std::span<const std::uint8_t> IVP_DataFrame::Message() const {
    ByteReader in{*this};
    in.Skip(kAddressesSize);
    return in.Rest();
}

void IVP_DataFrame::MarkAsReceived(CVsMessage::Command command, std::size_t frameSize) const {
    // Raising the size to at least that of the addresses keeps the unsigned subtraction from
    // wrapping: a frame of 10 bytes counts as 0, not as a huge number.
    AddMessage(command, std::max(frameSize, kAddressesSize) - kAddressesSize, false);
}

void IVP_DataFrame::PrintMessagingStatistics(std::ostream& out) {
    JSONDocument document{rapidjson::kObjectType};
    auto& allocator = document.GetAllocator();
    for (const auto& row : stats) {
        JSONValue entry{rapidjson::kObjectType};
        AddTraffic(entry, "In", row.sent, allocator);
        AddTraffic(entry, "Out", row.received, allocator);
        // Commands without traffic in either direction are left out, so an unused table prints as
        // an empty object.
        if (!entry.ObjectEmpty()) document.AddMember(rapidjson::StringRef(row.name), entry, allocator);
    }
    out << JSONToString(document, true);
}

void IVP_DataFrame::PrintMessagingStatistics() {
    // The text is built in full first, so that it reaches the log as one entry.
    std::ostringstream text;
    PrintMessagingStatistics(text);
    FC_LOG(1, "VsMessageStats", text.str());
}
