#pragma once

// The messages that carry a list of items.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "messages/list_items.h"
#include "messages/message.h"

/// A message with a list of `Item`s.
template <class Item>
class PayloadList : public CVsMessage {
public:
    /// The items, in the order in which they travel.
    const std::vector<Item>& GetPayloadList() const { return items_; }

protected:
    explicit PayloadList(Command command, std::vector<Item> items = {})
        : CVsMessage(command), items_(std::move(items)) {}

    /// Fills the list from the repeated field of a decoded payload.
    template <class Wire>
    void Init(Wire* const* array, std::size_t count);

private:
    std::vector<Item> items_;
};

class CVsMsgServerList : public PayloadList<CVsServerItem> {
public:
    using CVsServerItem = ::CVsServerItem;

    explicit CVsMsgServerList(std::vector<CVsServerItem> items);

    /// `command` must be a supported one.
    CVsMsgServerList(Command command, const CVsServerItem& item);
    CVsMsgServerList(const CVsMessage& header, Bytes payload);

    static bool SupportedMessage(Command command);

    void Serialize(vsPayloadContainer& out, std::size_t offset) const override;

private:
    void Print(std::ostream& out) const override;
};

class CVsMsgConferenceList : public PayloadList<CVsConferenceItem> {
public:
    using CVsConferenceItem = ::CVsConferenceItem;

    explicit CVsMsgConferenceList(std::vector<CVsConferenceItem> items);
    explicit CVsMsgConferenceList(const CVsConferenceItem& item);
    CVsMsgConferenceList(const CVsMessage& header, Bytes payload);

    /// Decodes a payload that has no header in front.
    explicit CVsMsgConferenceList(Bytes payload);

    void Serialize(vsPayloadContainer& out, std::size_t offset) const override;

private:
    void Print(std::ostream& out) const override;
};

class CVsMsgParticipantList : public PayloadList<CVsParticipantItem> {
public:
    using CVsParticipantItem = ::CVsParticipantItem;

    explicit CVsMsgParticipantList(std::vector<CVsParticipantItem> items);

    /// `command` must be a supported one.
    CVsMsgParticipantList(Command command, const CVsParticipantItem& item);
    CVsMsgParticipantList(const CVsMessage& header, Bytes payload);

    static bool SupportedMessage(Command command);

    void Serialize(vsPayloadContainer& out, std::size_t offset) const override;

private:
    void Print(std::ostream& out) const override;
};

class CVsMsgConferenceLinkList : public PayloadList<CVsConferenceLinkItem> {
public:
    using CVsConferenceLinkItem = ::CVsConferenceLinkItem;

    explicit CVsMsgConferenceLinkList(std::vector<CVsConferenceLinkItem> items);
    explicit CVsMsgConferenceLinkList(const CVsConferenceLinkItem& item);

    /// `command` must be a supported one.
    CVsMsgConferenceLinkList(Command command, const CVsConferenceLinkItem& item);

    /// A program id outside the range of programs is logged and kept.
    CVsMsgConferenceLinkList(const CVsMessage& header, Bytes payload);

    /// Decodes a payload that has no header in front.
    explicit CVsMsgConferenceLinkList(Bytes payload);

    static bool SupportedMessage(Command command);

    void Serialize(vsPayloadContainer& out, std::size_t offset) const override;

private:
    void Print(std::ostream& out) const override;
};

/// A link request that applies to every conference of a program.
class CVsMsgConferenceIFBList : public CVsMsgConferenceLinkList {
public:
    explicit CVsMsgConferenceIFBList(const CVsConferenceLinkItem& item)
        : CVsMsgConferenceLinkList(CMD_CONF_LINKS_IFB, item) {}
};

class CVsMsgComponentWithAssts : public PayloadList<CVsComponentItem> {
public:
    using CVsComponentItem = ::CVsComponentItem;

    CVsMsgComponentWithAssts(std::uint32_t id, std::string_view name, std::string_view desc,
                             std::vector<CVsComponentItem> items);
    CVsMsgComponentWithAssts(const CVsMessage& header, Bytes payload);

    std::uint32_t Get_id() const { return id_; }
    bool Has_desc() const { return receivedDesc_ || !m_desc.empty(); }

    void Serialize(vsPayloadContainer& out, std::size_t offset) const override;

    std::string m_name;
    std::string m_desc;

private:
    void Print(std::ostream& out) const override;

    std::uint32_t id_ = 0;
    bool receivedDesc_ = false;
};
