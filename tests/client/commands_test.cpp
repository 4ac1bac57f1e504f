#include <tuple>

#include "manager_fixture.h"

namespace {

using enum IClientCommandIF::AudioDirection;
using Commands = ManagerTest;
using Presence::ConferenceKey;
using Task = IClientTask;

constexpr int kUnknownId = 1'000'000;

TEST_F(Commands, EachWayToCreateAConnectionFillsInWhatItLacks) {
    const auto describe = [&](int id) {
        Step();
        manager.SetAuthenticateResult(id, true);
        Step();
        const ConnectionProfile p = ivp.TaskInCall(id)->GetProfile();
        std::ostringstream out;
        out << p.connectionType << '|' << p.userName << '|' << p.displayName << '|' << p.password << '|' << p.userId
            << '|' << p.loginServerAddress << ':' << p.loginServerPort << '|' << p.mediaServerAddress << ':'
            << p.mediaServerPort << '|' << p.networkQuality << '|' << p.playbackDeviceName.substr(0, 6) << '|'
            << p.recordDeviceName.substr(0, 6);
        return out.str();
    };
    int id = 0;

    manager.CreateConnection(id, {"a", "pw"}, {"l", 0x10001}, {"10.0.0.2", 2}, ConnectionType_IpInterface, 3);
    EXPECT_EQ(TakeEvents(), Texts{"command 0 of " + std::to_string(id) + " for a"});
    EXPECT_EQ(describe(id), "3|a|a|pw|0|l:1|10.0.0.2:2|3|FAILED|FAILED");
    manager.CreateConnection(id, "b", "Bea", 9, {"10.0.0.4", 4}, {"out", ""});
    EXPECT_EQ(describe(id), "0|b|Bea||9|10.0.0.4:4|10.0.0.4:4|0|out|FAILED");
    manager.CreateConnectionGeneric(id, {"c", "pw"}, {"l", 1}, 8, {"10.0.0.2", 2}, ConnectionType_IpInterfaceB, {},
                                    {"", "in"}, 2, nullptr);
    EXPECT_EQ(describe(id), "6|c|c|pw|8|l:1|10.0.0.2:2|2|FAILED|in");
    manager.CreateConnectionGenericWithDisplayName(id, "Dee", {"d", ""}, {"l", 1}, 7, {"10.0.0.2", 2},
                                                   ConnectionType_Partyline, {}, {}, 1, nullptr);
    EXPECT_EQ(describe(id), "0|d|Dee||7|l:1|10.0.0.2:2|1|FAILED|FAILED");
}

TEST_F(Commands, AGenericConnectionTakesMissingReconnectValuesFromTheSettings) {
    config->SetValue("Connection", "maxAutoReconnectTries", "1");
    config->SetValue("Connection", "autoReconnectInterval", "2000");
    int id = 0;
    manager.CreateConnectionGeneric(id, {"a", ""}, {"l", 1}, 0, {"m", 2}, ConnectionType_User, {-5, 0ms}, {}, 2,
                                    nullptr);

    for (int attempt = 0; attempt < 2; ++attempt) {
        Step();
        ASSERT_TRUE(logins.Finish(id, LoginResultCode_Denied));
        Step();
        EXPECT_EQ(CyclesInStatus(id) / 20, 1);
    }
    EXPECT_FALSE(IsLive(id));
}

TEST_F(Commands, ADuplicateRequestReconnectsTheExistingConnection) {
    const auto create = [&](int& id) {
        return manager.CreateConnection(id, {"a", ""}, {"l", 1}, {"10.0.0.2", 2}, ConnectionType_Meridax, 0);
    };
    int first = 0;
    int again = 0;
    ASSERT_TRUE(create(first));
    Dial(first);

    EXPECT_FALSE(create(again));
    Step();
    EXPECT_EQ(again, first);
    EXPECT_EQ(Status(first), TaskStatus_ClearingCall);

    manager.DestroyConnection(first);
    EXPECT_TRUE(create(again));
    EXPECT_EQ(again, first + 2);
}

TEST_F(Commands, DestroyingAnnouncesEachIdEvenAnUnknownOne) {
    const auto destroyed = [](std::initializer_list<int> ids) {
        Texts events;
        for (const int id : ids) {
            events.push_back("command 23 of " + std::to_string(id));
            events.push_back("connection 23 of " + std::to_string(id));
        }
        return events;
    };
    EXPECT_TRUE(manager.DestroyConnection(0));
    EXPECT_FALSE(manager.DestroyConnection(kUnknownId));
    EXPECT_EQ(TakeEvents(), destroyed({kUnknownId}));

    for (const bool byId : {true, false}) {
        const int a = Create();
        const int b = Create();
        TakeEvents();
        EXPECT_TRUE(byId ? manager.DestroyConnection(0) : manager.DestroyAllConnections());
        Step();
        EXPECT_EQ(TakeEvents(), destroyed({a, b}));
        EXPECT_FALSE(IsLive(a) || IsLive(b));
    }
}

TEST_F(Commands, AChangedSettingRedialsTheCallsOnce) {
    const int inCall = Connect();
    const int loggingOn = Create();
    Step();
    const std::function<void()> changes[] = {
        [&] {
            manager.SetConnectionParameters(false, {EncryptionMode::Enabled, 1, CodecType::Opus, 48000, 20});
        },
        [&] {
            manager.SetAudioProcessingParameters(false, {.jitterBuffer = {10, 20, 30, 250, true}});
        },
        [&] { manager.SetMasterUserCredentials("boss", 0); },
        [&] { manager.SetMasterUserCredentials("boss", 4); },
    };

    for (const auto& change : changes) {
        EXPECT_FALSE(manager.ReconnectAllConnections(true));
        change();
        EXPECT_TRUE(manager.ReconnectAllConnections(true));
        change();
    }
    Step();

    EXPECT_EQ(Status(inCall), TaskStatus_ClearingCall);
    EXPECT_EQ(logins.RunningTask(loggingOn)->GetLifeCycleActionStatus(), Task::LifeCycleActionStatus_StayConnected);
    EXPECT_TRUE(manager.ReconnectAllConnections(false));
}

TEST_F(Commands, IdentityIsStoredOnLiveConnectionsAndFoundOnEndedOnes) {
    const int id = Connect();
    const auto task = ivp.TaskInCall(id);
    manager.SetKey(id, 7);
    manager.SetUserId(id, 0x1'0000'0009);
    manager.SetUserName(id, "renamed");
    manager.SetEncryptionMode(id, 1);
    manager.SetEncryptionKeys(id, {"k1", "k2"});
    manager.SetConnectionConfigKey(id, "studio");
    task->SetActionResult(1);

    const ConnectionProfile profile = task->GetProfile();
    EXPECT_EQ(std::tie(profile.encryptionMode, profile.encryptionKeys, profile.connectionConfigKey),
              std::tuple(1, Texts{"k1", "k2"}, "studio"));
    EXPECT_EQ(manager.GetConnectionLastActionError(id), "1");

    manager.DestroyConnection(id);
    ivp.EndCall(id);
    Step();
    manager.SetUserName(id, "too late");
    EXPECT_EQ(manager.GetConnectionID("renamed", Presence::ParticipantKey{9}), id);
    EXPECT_EQ(manager.GetConnectionID("renamed", Presence::ParticipantKey{7}), -1);
}

TEST_F(Commands, RequestsLeaveInOrderWithTheirValues) {
    const int id = Connect();
    manager.RequestContacts(id);
    manager.RequestConferences(id, true);
    manager.RequestContactGroups(id);
    manager.RequestChannels(id);
    manager.SelectPartition(id, 41);
    manager.SelectRole(id, 42);
    manager.SetStatus(id, Presence::clienttype_t::Sip, 4, 1, 2);
    manager.SendInvite(id, 9, "me", 5, IVPAddress{6});
    manager.SendChatMsg(id, 7, "me", "hello", IVPAddress{8});
    manager.ChangeParticipantRole(id, 43);
    manager.SetICMode(id, 44);
    manager.MdxResetPanelAction(id);
    manager.MdxUpdatekey(id, 1, 2, 3);
    manager.MdxProcessingAudio(id, true);
    manager.MdxDspSilenceDetection(id, false);
    manager.SetConnectionConfigKey(id, "studio");
    manager.DialOutSipMessageReply(id, true, 45);
    manager.DisconnectSipCallMessageReply(id, false, 46);
    manager.NotifyIncomingSipCall(id, "call");
    manager.NotifyDisconnectedSipCall(id, 47);
    manager.NotifyIncomingSipDialInfo(id, "dial");
    manager.NotifyIncomingSipCliInfo(id, "cli");
    Step();

    std::string order;
    std::map<int, Task::OtherCallAction> sent;
    for (const auto& request : ivp.TakeTraffic().requests) {
        order += std::to_string(request.action) + (request.value ? "=" + std::to_string(request.value) : "") + " ";
        sent.emplace(request.action, request);
    }
    ASSERT_EQ(order, "11 12=1 13 14 15=41 16=42 17=4 18=9 19 20=43 22=44 24 25 26 27 29 30 31 32 33 34 35 ");

    const auto& status = sent.at(17).As<Task::SetStatusAction>();
    EXPECT_EQ(std::tie(status.clientType, status.inputs, status.outputs),
              std::tuple(Presence::clienttype_t::Sip, 1, 2));
    const auto& invite = sent.at(18).As<Task::SendInviteAction>();
    EXPECT_EQ(std::tie(invite.sourceUser, invite.conferenceKey.id, invite.destIvp.value), std::tuple("me", 5U, 6U));
    const auto& chat = sent.at(19).As<Task::SendChatAction>();
    EXPECT_EQ(std::tie(chat.participantKey.id, chat.userName, chat.message, chat.destIvp.value),
              std::tuple(7U, "me", "hello", 8U));
    const auto& key = sent.at(25).As<Task::MdxUpdateKeyAction>();
    EXPECT_EQ(std::tie(key.key, key.region, key.fieldValue), std::tuple(1, 2, 3));
    EXPECT_EQ(sent.at(20).As<Task::ChangeRoleAction>().role, 43);
    EXPECT_TRUE(sent.at(26).As<Task::MdxProcessingAudioAction>().enable);
    EXPECT_FALSE(sent.at(27).As<Task::MdxDspSilenceDetectionAction>().enable);
    EXPECT_TRUE(sent.at(30).As<Task::DialOutSipMessageReplyAction>().success);
    EXPECT_EQ(sent.at(31).As<Task::DisconnectSipCallMessageReplyAction>().reason, 46);
    EXPECT_EQ(sent.at(32).As<Task::NotifyIncomingSipCallAction>().callerInfo, "call");
    EXPECT_EQ(sent.at(33).As<Task::NotifyDisconnectedSipCallAction>().reason, 47);
    EXPECT_EQ(sent.at(34).As<Task::NotifyIncomingSipDialInfoAction>().callerInfo, "dial");
    EXPECT_EQ(sent.at(35).As<Task::NotifyIncomingSipCliInfoAction>().callerInfo, "cli");
}

TEST_F(Commands, ConferenceActionsLeaveInOrderWithTheirValues) {
    const int id = Connect();
    manager.UpdateConference(id, 21, 2);
    manager.SetConferenceVolume(id, 22, 500, false);
    manager.SetConferenceVolume(id, 23, 65535, true);
    manager.MuteConference(id, 24);
    manager.UnMuteConference(id, 24);
    manager.CallConferenceParticipants(id, 25, true);
    manager.SendEventToConference(id, 26, 1, true);
    manager.SendEventToConference(id, 27, 2, false);
    EXPECT_FALSE(manager.SendEventToConference(id, 27, 3, true));
    manager.RMKConferenceParticipants(id, 28);
    manager.RequestPublicConfList(id, true);
    manager.SetDimLevel(id, 29, 12);
    Step();

    std::ostringstream order;
    for (const auto& a : ivp.TakeTraffic().conferenceActions) {
        order << a.action << '@' << a.conferenceKey.id << '=' << a.value << ' ';
    }
    EXPECT_EQ(order.str(), "1@21=2 2@22=500 3@23=65535 4@24=1 4@24=0 5@25=1 6@26=1 7@27=0 8@28=1 10@0=1 23@29=12 ");
}

TEST_F(Commands, AConferenceRequestIsAnnouncedWithTheCommandOfItsPermission) {
    const int id = Connect();
    manager.SetUserId(id, 9);
    TakeEvents();
    for (const auto& [permission, command] : {std::pair{0, 10}, {1, 8}, {2, 9}, {3, 7}, {4, 10}, {-1, 10}}) {
        EXPECT_TRUE(manager.UpdateConference(id, 21, permission));
        EXPECT_EQ(TakeEvents(),
                  Texts{"command " + std::to_string(command) + " of " + std::to_string(id) + " links 9 to 21"});
    }
}

TEST_F(Commands, OnlyAProgramCanBeLinkedToAConference) {
    const int id = Connect();
    EXPECT_FALSE(manager.SendConfConfLink(id, 5, 1, 0, true));
    EXPECT_FALSE(manager.SendConfConfLink(id, 5, 0xFFFF, 0, true));
    EXPECT_TRUE(manager.SendConfConfLink(id, 5, 0x10000, 12, true));
    EXPECT_TRUE(manager.SendConfConfLink(id, 5, 0, 0, false));
    Step();

    const auto links = ivp.TakeTraffic().links;
    ASSERT_EQ(links.size(), 2U);
    EXPECT_EQ(links[0].linkKey, (Presence::ConferenceConfLinkKey{ConferenceKey{5}, ConferenceKey{0x10000}}));
    EXPECT_EQ(std::tie(links[0].ifbDimLevel, links[0].confRequest), std::tuple(12, true));
}

TEST_F(Commands, ConferenceStatusTellsItsFailuresApart) {
    const int id = Create();
    EXPECT_EQ(manager.GetConferenceStatus(-1, 5), -10);
    EXPECT_EQ(manager.GetConferenceStatus(id, 5), -2);
    Dial(id);
    for (const auto& [reported, expected] : {std::pair{0, -1}, {3, 3}, {1, 1}, {0, -1}}) {
        ivp.TaskInCall(id)->UpdateConferenceStatus(ConferenceKey{5}, reported);
        EXPECT_EQ(manager.GetConferenceStatus(id, 5), expected);
    }
}

TEST_F(Commands, AMissingConnectionIsRefusedAndReportedUnlessNoneWasMeant) {
    IClientAudioRouteList routes;
    const std::pair<std::function<bool(int)>, std::string> cases[] = {
        {[&](int id) { return manager.SelectRole(id, 1); }, "QueueOtherCallAction() task not found, taskId="},
        {[&](int id) { return manager.UpdateConference(id, 1, 1); }, "UpdateConference() task not found, taskId="},
        {[&](int id) { return manager.CallConferenceParticipants(id, 1, true); }, "callset=1 task not found with id "},
        {[&](int id) { return manager.PauseMedia(id, CallControl::Direction_Both); },
         "PauseMedia() task not found, taskId="},
        {[&](int id) { return manager.GetConnectionAudioRouteList(0, id, routes); },
         "RouteList() task not found, taskId="},
        {[&](int id) { return manager.AttachConnectionToAudioDevice(0, id, 0, 0, AudioDirection_Capture); }, ""},
        {[&](int id) { return manager.MdxResetPanelAction(id); }, ""},
        {[&](int id) { return manager.ReConnect(id); }, ""},
    };
    for (const auto& [command, error] : cases) {
        const LogCapture errors{2};
        EXPECT_FALSE(command(-1));
        EXPECT_EQ(errors.Text(), "");
        EXPECT_FALSE(command(kUnknownId));
        EXPECT_TRUE(error.empty() ? errors.Text().empty() : errors.Contains(error + "1000000")) << errors.Text();
    }
    EXPECT_EQ(TakeEvents(), Texts{});
}

TEST_F(Commands, DevicesAreDescribedOnlyUnderTheCurrentTransactionNumber) {
    const IClientAudioDeviceStatus status = manager.HasAudioDeviceStatusChanged();
    const int number = status.transactNbr;
    devices.lastOutput = 0;

    EXPECT_TRUE(status.hasChanged);
    EXPECT_TRUE(manager.IsTransactionNumberValid(number));
    EXPECT_FALSE(manager.IsTransactionNumberValid(number + 1));
    EXPECT_EQ(manager.GetNbrAvailableAudioDevices(number), 2);
    EXPECT_EQ(manager.GetAudioDeviceInformation(number, 1).deviceName, "Microphone");
    EXPECT_EQ(manager.GetAudioDeviceInformation(number + 1, 1).devIdx, -1);
    EXPECT_EQ(manager.GetLastOutputAudioDevice().deviceName, "Speaker");
    EXPECT_EQ(manager.GetLastInputAudioDevice().devIdx, -1);
}

TEST_F(Commands, RoutesAskedForBeforeTheCallAreAppliedWhenItIsUp) {
    const int id = Create();
    manager.AttachConnectionToAudioDevice(112, id, 1, 0, AudioDirection_Capture);
    manager.AttachConnectionToAudioDevice(112, id, 3, 1, AudioDirection_Playback);
    manager.DetachConnectionFromAudioDevice(112, id, 1, 0, AudioDirection_Capture);
    manager.AttachConnectionToAudioDeviceFileIO(112, id, AudioDirection_Capture, "in.wav");
    manager.AttachConnectionToAudioDeviceFileIO(112, id, AudioDirection_Playback, "");
    IClientAudioRouteList routes(1);
    EXPECT_FALSE(manager.GetConnectionAudioRouteList(112, id, routes));
    EXPECT_EQ(routes.size(), 1U);

    Dial(id);
    Step();

    EXPECT_TRUE(manager.GetConnectionAudioRouteList(112, id, routes));
    EXPECT_EQ(routes, (IClientAudioRouteList{
                          {112, 3, 1, true, 100}, {112, 0, -1, false, 100, "in.wav"}, {112, 0, -1, true, 100}}));
    EXPECT_EQ(config->GetOutputFile(), "OutFile.wav");
    EXPECT_EQ(config->GetInputFile(), "");
}

TEST_F(Commands, ALostDeviceEndsOnlyTheCallsInProgressThatUsedIt) {
    const int lost = Connect();
    const int kept = Connect();
    const int dialling = Create();
    Dial(dialling, TaskStatus_SettingUpCall);

    manager.OnAudioDeviceDisconnect(std::vector<std::uint64_t>{0, ivp.TaskInCall(lost)->GetIvpToken()});
    Step();

    EXPECT_EQ(Status(lost), TaskStatus_ClearingCall);
    EXPECT_EQ(Status(kept), TaskStatus_CallInProgress);
    EXPECT_EQ(Status(dialling), TaskStatus_SettingUpCall);
}

TEST_F(Commands, MediaCommandsReachTheCallAtOnceIfThereIsOne) {
    const int id = Create();
    Dial(id, TaskStatus_SettingUpCall);
    ivp.TakeTraffic();
    EXPECT_TRUE(manager.PauseMedia(id, CallControl::Direction_Both));
    EXPECT_EQ(manager.GetStatistics(id), IClientConnectionStatistics{});

    ivp.Answer(id);
    manager.PauseMedia(id, CallControl::Direction_Send);
    manager.ResumeMedia(id, CallControl::Direction_Receive);
    manager.SetSilenceDetectParameters(id, {.threshold = 5});
    manager.SetAudioGains(id, 6, -3);
    manager.SetAudioGainOffsets(id, 1, 2);
    manager.ResetEchoCancel(id, 7);
    manager.UpdateEchoCancel(id, {.values = {8}});
    manager.SetFFTDetectionParameters(id, true);
    manager.MuteOutgoingAudio(true);

    EXPECT_EQ(ivp.TakeTraffic().controls,
              (Texts{"PauseMedia 1", "ResumeMedia 0", "SetSilenceDetectParameters 5", "SetInputGain 6",
                     "SetOutputGain -3", "SetInputGainOffset 1", "SetOutputGainOffset 2", "ResetEchoCancel 7",
                     "UpdateEchoCancel 8", "SetFFTDetectionParameters 1", "MuteOutgoingAudio 1"}));
    EXPECT_EQ(manager.GetStatistics(id).packetsIncoming, ivp.TaskInCall(id)->GetDataConnectionToken());
}

}  // namespace
