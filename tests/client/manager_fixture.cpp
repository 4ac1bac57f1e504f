#include "manager_fixture.h"

#include "client/events/bus_events.h"
#include "client/events/client_events.h"

namespace {

void Describe(const std::shared_ptr<void>& events, const fcEvent& event) {
    std::ostringstream out;
    if (const auto* wrapped = dynamic_cast<const WrappedClientEvent*>(&event)) {
        const auto& failure = dynamic_cast<const IClientMdxAuthticationFailed&>(wrapped->GetClientEvent());
        out << "failed " << failure.connectionId << " reason " << failure.reason
            << (failure.retry ? " retry" : " final");
    } else if (const auto* connection = dynamic_cast<const fcEventConnectionIVP*>(&event)) {
        out << "connection " << static_cast<int>(connection->subclass) << " of " << connection->connectionId;
    } else {
        out << "command " << static_cast<int>(dynamic_cast<const fcEventCommandIVP&>(event).command) << " of "
            << event.GetId();
    }
    if (const auto* created = dynamic_cast<const CNewConnectionEvent*>(&event)) out << " for " << created->userName;
    if (const auto* request = dynamic_cast<const CConferenceCommandEvent*>(&event)) {
        out << " links " << request->link.participant.id << " to " << request->link.conference.id;
    }
    static_cast<Texts*>(events.get())->push_back(out.str());
}

}  // namespace

ManagerTest::ManagerTest() {
    config->SetConfig(std::make_shared<FCConfig>("", "Settings"));
    bus->DelayedStart(CLASS_IP);
    for (const auto key : {fcEventIP::ivpCommand, fcEventIP::connectionCommand}) {
        bus->RegisterEvent(key, fcEventIP::getDescriptiveKey(key), CLASS_IP, &Describe, events_);
    }
    Init();
}

void ManagerTest::Init(std::chrono::seconds inactivityTimeout) {
    manager.Init({ivp, devices, logins.Factory()}, IClientCommandIF::InstanceType_Default, inactivityTimeout);
}

int ManagerTest::Create(IClientCommandIF::ConnectionType type, ReconnectPolicy policy, int loginPort) {
    int id = IClientCommandIF::kNoConnection;
    const UserCredentials user{"operator" + std::to_string(++users_), "secret"};
    EXPECT_TRUE(manager.CreateConnection(id, user, {"login", loginPort}, {"192.0.2.1", 6001}, type, policy, 0));
    return id;
}

void ManagerTest::Step(int cycles) {
    for (int cycle = 0; cycle < cycles; ++cycle) {
        manager.RunCycle();
        ivp.RunActions();
    }
}

int ManagerTest::CyclesInStatus(int id) {
    const int status = Status(id);
    int cycles = 0;
    for (; Status(id) == status && cycles < 1000; ++cycles) Step();
    return cycles;
}

void ManagerTest::Dial(int id, IClientTask::TaskStatus status) {
    Step();
    logins.Finish(id);
    Step();
    if (status == TaskStatus_CallInProgress) ivp.Answer(id);
    EXPECT_EQ(Status(id), status);
}

int ManagerTest::Connect(ReconnectPolicy policy) {
    const int id = Create(ConnectionType_Meridax, policy);
    Dial(id);
    ivp.Authenticate(id);
    return id;
}

Texts ManagerTest::TakeEvents() {
    bus->DispatchQueued(CLASS_IP);
    return std::exchange(*events_, {});
}
