#include <benchmark/benchmark.h>
#include <malloc.h>

#include "bridge/support/bridge_rig.h"
#include "messages/data_frame.h"
#include "messages/list_messages.h"
#include "messages/named_messages.h"

namespace {

constexpr Presence::ConferenceKey kStage{9};

/// Each participant logs in and joins the conference that the client's own user is in.
std::vector<IVP_DataFrame> RosterMessages(std::uint16_t participants) {
    std::vector<IVP_DataFrame> frames;
    const auto add = [&frames](const CVsMessage& message) {
        frames.emplace_back(IVPAddress::AnyRouterAddress, BridgeRig::kOwnAddress, message);
    };
    const auto join = [&add](Presence::ParticipantKey who) {
        add(CVsMsgParticipantList{CVsMessage::CMD_UPDATE_CONF_PARTICIPANT,
                                  CVsParticipantItem{.id = who, .confId = kStage, .status = 2}});
    };

    add(CVsMsgConferenceList{CVsConferenceItem{.id = kStage, .name = "Stage"}});
    join(Presence::ParticipantKey{BridgeRig::kUserId});
    for (std::uint16_t id = 1000; id < 1000 + participants; ++id) {
        const Presence::ParticipantKey key{id};
        add(CVsMsgClientStatus{key, Presence::clienttype_t::Beltpack, IVPAddress{1, 2, 3, id},
                               Presence::clientstatus_t::Online, false, "Camera", 0, 0});
        join(key);
    }
    return frames;
}

/// The time of one message, from its bytes through the presence model to its event.
void Roster(benchmark::State& state) {
    const auto frames = RosterMessages(static_cast<std::uint16_t>(state.range(0)));
    for ([[maybe_unused]] auto _ : state) {
        BridgeRig rig;
        rig.Connect(IClientCommandIF::ConnectionType_User);
        rig.Authenticate();
        const auto link = rig.manager.GetDataConnectionWithLock(
            rig.manager.GetCallList().GetTaskById(rig.id)->GetDataConnectionToken());

        // A short roster would otherwise reuse the pages of the one before, while a long one faults in its own.
        malloc_trim(0);
        const auto start = std::chrono::steady_clock::now();
        for (const auto& frame : frames) {
            link->OnReceive(frame);
            rig.bus->DispatchQueued(CLASS_IP);
        }
        const std::chrono::duration<double> time = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(time.count() / static_cast<double>(frames.size()));

        const Presence::ParticipantKey last{999 + static_cast<std::uint32_t>(state.range(0))};
        if (!rig.model->GetParticipantConfLink({last, kStage})) state.SkipWithError("the roster was not loaded");
    }
}

BENCHMARK(Roster)->Arg(5000)->UseManualTime()->Iterations(1);
BENCHMARK(Roster)->Arg(100)->UseManualTime()->Iterations(20);

}  // namespace
