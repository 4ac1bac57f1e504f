#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "client/client_manager.h"
#include "client/settings/client_config.h"
#include "client/support/fake_device_inventory.h"
#include "client/support/fake_ivp_side.h"
#include "client/support/fake_logins.h"
#include "foundation/events/event_manager.h"
#include "foundation/settings/config.h"
#include "support/log_capture.h"
#include "support/scoped_singleton.h"

using enum IClientTask::TaskStatus;
using enum IClientCommandIF::ConnectionType;
using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

/// A manager between fakes, with empty settings, whose loop and event bus the test steps.
class ManagerTest : public testing::Test {
protected:
    /// One cycle between attempts, without end.
    static constexpr ReconnectPolicy kAtOnce{-1, 0ms};

    ManagerTest();

    void Init(std::chrono::seconds inactivityTimeout = {});

    /// A connection for a new user.
    int Create(IClientCommandIF::ConnectionType type = ConnectionType_Meridax, ReconnectPolicy policy = kAtOnce,
               int loginPort = 2);

    /// Runs cycles of the loop, each followed by the IVP thread's work.
    void Step(int cycles = 1);

    /// Counts the cycles until the connection has left its status.
    int CyclesInStatus(int id);

    /// Takes a matrix connection that is about to log on as far as `status`: SettingUpCall or CallInProgress.
    void Dial(int id, IClientTask::TaskStatus status = TaskStatus_CallInProgress);

    /// A new matrix connection with its call up and its data connection authenticated.
    int Connect(ReconnectPolicy policy = kAtOnce);

    int Status(int id) { return manager.GetConnectionStatus(id); }

    /// Whether the loop still drives the connection.
    bool IsLive(int id) {
        return manager.GetConferenceStatus(id, 0) != IClientCommandIF::kConferenceStatusNoSuchConnection;
    }

    /// Describes what has been posted on the bus since the last time.
    Texts TakeEvents();

    ScopedSingleton<fcEventManager> bus;
    ScopedSingleton<IClientConfig> config;
    FakeIvpSide ivp;
    FakeDeviceInventory devices;
    FakeLogins logins;
    IClientManager manager;

private:
    std::shared_ptr<Texts> events_ = std::make_shared<Texts>();
    int users_ = 0;
};
