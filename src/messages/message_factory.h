#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <typeinfo>

#include "messages/message.h"

/// Knows which class carries which command, and so turns received bytes into a message. Any thread.
class CVsMsgCreator {
public:
    /// Decodes a header and its payload. Logs and returns null if the bytes are broken or the command is unknown.
    static std::unique_ptr<CVsMessage> Create(std::span<const std::uint8_t> encoded);

    /// Whether `Create` makes exactly the class `Message` for `command`.
    template <class Message>
    static bool Makes(CVsMessage::Command command) {
        return Makes(command, typeid(Message));
    }

private:
    static bool Makes(CVsMessage::Command command, const std::type_info& type);
};
