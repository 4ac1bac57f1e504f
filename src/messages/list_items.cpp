#include "messages/list_items.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const CVsServerItem& item) {
    return out << item.id << ", " << item.name << '\n';
}

std::ostream& operator<<(std::ostream& out, const CVsConferenceItem& item) {
    return out << item.id << ", " << item.name << ", " << static_cast<std::int32_t>(item.perms.value_or(0)) << '\n';
}

std::ostream& operator<<(std::ostream& out, const CVsParticipantItem& item) {
    return out << item.id << ", " << item.displayName << ", " << item.confId << '\n';
}

std::ostream& operator<<(std::ostream& out, const CVsConferenceLinkItem& item) {
    return out << item.key << '\n';
}

std::ostream& operator<<(std::ostream& out, const CVsComponentItem& item) {
    return out << item.id << ", " << item.string1 << ", " << item.string2 << ", "
               << static_cast<std::int32_t>(item.perms) << '\n';
}
