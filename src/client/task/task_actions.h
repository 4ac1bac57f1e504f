#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "presence/types/enums.h"
#include "presence/types/ivp_address.h"
#include "presence/types/keys.h"

/// The work that commands leave on a connection for the IVP thread, as plain values. IClientTask inherits these names.
struct TaskActions {
    /// What an action asks for. The comments say what its `value` holds, and which details go with it.
    enum Action : std::int32_t {
        // ConferenceAction
        CHANGE_STATUS = 1,      ///< The status wanted; 0 leaves the conference.
        SET_VOLUME = 2,         ///< The volume.
        SET_VOLUME_NOTIFY = 3,  ///< The volume; observers are told.
        SET_MUTE = 4,           ///< 1 or 0.
        SET_CALL = 5,           ///< 1 or 0.
        SET_TALK = 6,           ///< 1 or 0.
        SET_CONTROL = 7,        ///< 1 or 0.
        SET_RMK = 8,            ///< 1.
        GET_CONFS = 10,         ///< The request flag; there is no conference.
        SET_DIM_LEVEL = 23,     ///< The dim level.

        // ConfConferenceAction
        SEND_CONF_CONF_LINK = 9,

        // OtherCallAction
        GET_CONTACTS = 11,
        GET_CONF_LIST = 12,  ///< The request flag.
        GET_CONTACT_GROUPS = 13,
        GET_CHANNEL_CONTACTS = 14,
        SELECT_PARTITION = 15,  ///< The partition.
        SELECT_ROLE = 16,       ///< The role.
        SET_STATUS = 17,        ///< The status; SetStatusAction.
        SEND_INVITE = 18,       ///< The invite command, unchecked; SendInviteAction.
        SEND_CHAT = 19,         ///< SendChatAction.
        CHANGE_ROLE = 20,       ///< The role; ChangeRoleAction.
        SET_IC_MODE = 22,       ///< The mode.
        MDX_RESET_PANEL = 24,
        MDX_UPDATE_KEY = 25,             ///< MdxUpdateKeyAction.
        MDX_PROCESSING_AUDIO = 26,       ///< MdxProcessingAudioAction.
        MDX_DSP_SILENCE_DETECTION = 27,  ///< MdxDspSilenceDetectionAction.
        SET_CONNECTION_CONFIG_KEY = 29,
        DIAL_OUT_SIP_MESSAGE_REPLY = 30,         ///< DialOutSipMessageReplyAction.
        DISCONNECT_SIP_CALL_MESSAGE_REPLY = 31,  ///< DisconnectSipCallMessageReplyAction.
        NOTIFY_INCOMING_SIP_CALL = 32,           ///< NotifyIncomingSipCallAction.
        NOTIFY_DISCONNECTED_SIP_CALL = 33,       ///< NotifyDisconnectedSipCallAction.
        NOTIFY_INCOMING_SIP_DIAL_INFO = 34,      ///< NotifyIncomingSipDialInfoAction.
        NOTIFY_INCOMING_SIP_CLI_INFO = 35,       ///< NotifyIncomingSipCliInfoAction.
    };

    struct SetStatusAction {
        Presence::clienttype_t clientType;
        int inputs;
        int outputs;
    };

    struct ChangeRoleAction {
        int role;
    };

    struct SendInviteAction {
        std::string sourceUser;
        Presence::ConferenceKey conferenceKey;
        IVPAddress destIvp;
    };

    struct SendChatAction {
        std::string userName;
        std::string message;
        Presence::ParticipantKey participantKey;
        IVPAddress destIvp;
    };

    struct MdxUpdateKeyAction {
        int key;
        int region;
        int fieldValue;
    };

    struct MdxProcessingAudioAction {
        bool enable;
    };

    struct MdxDspSilenceDetectionAction {
        bool enable;
    };

    struct DialOutSipMessageReplyAction {
        bool success;
        int reason;
    };

    struct DisconnectSipCallMessageReplyAction {
        bool success;
        int reason;
    };

    struct NotifyIncomingSipCallAction {
        std::string callerInfo;
    };

    struct NotifyDisconnectedSipCallAction {
        int reason;
    };

    struct NotifyIncomingSipDialInfoAction {
        std::string callerInfo;
    };

    struct NotifyIncomingSipCliInfoAction {
        std::string callerInfo;
    };

    /// A request to the server or matrix that concerns no conference.
    struct OtherCallAction {
        using Details =
            std::variant<std::monostate, SetStatusAction, ChangeRoleAction, SendInviteAction, SendChatAction,
                         MdxUpdateKeyAction, MdxProcessingAudioAction, MdxDspSilenceDetectionAction,
                         DialOutSipMessageReplyAction, DisconnectSipCallMessageReplyAction, NotifyIncomingSipCallAction,
                         NotifyDisconnectedSipCallAction, NotifyIncomingSipDialInfoAction,
                         NotifyIncomingSipCliInfoAction>;

        Action action;
        int value = 0;
        Details details = {};

        /// The details; `T` must be the type that goes with `action`.
        template <class T>
        const T& As() const {
            return std::get<T>(details);
        }
    };

    /// A change to the link between the connection's own participant and one conference.
    struct ConferenceAction {
        Action action;
        int value;
        Presence::ConferenceKey conferenceKey;

        bool operator==(const ConferenceAction&) const = default;
    };

    /// A request to link a program to a conference.
    struct ConfConferenceAction {
        Action action;
        Presence::ConferenceConfLinkKey linkKey;
        int ifbDimLevel;
        bool confRequest;
    };
};
