// A role's JSON into the channel keysets of a panel.

#include <set>

#include "controller/keys/key_panel.h"
#include "foundation/check.h"
#include "fuzz/harness/target.h"

namespace {

constexpr GlobalKey kFirstKey = 0x10000001;
constexpr GlobalKey kLastKey = kFirstKey + 2;

struct Commands : KeyCommands {
    void updateConference(long conferenceId, int /*status*/) override { conferences.insert(conferenceId); }
    void setVolumeOnConference(long /*conferenceId*/, int /*volume*/, int /*priority*/) override {}
    bool sendConferenceCallSignal(long /*conferenceId*/, int /*state*/) override { return true; }
    bool sendConferenceEventSignal(long /*conferenceId*/, int /*event*/, int /*state*/) override { return true; }
    bool sendConferenceRMKSignal(long /*conferenceId*/) override { return true; }
    void OnChannelReplyEvent(const ReplyDisplay& /*display*/) override {}

    std::set<long> conferences;
};

void Fuzz(ByteSpan input) {
    TVNRole role;
    role.readFromJson(AsText(input));

    Commands commands;
    KeyPanel panel{commands};
    panel.SetMode({AppMode::kMixed});
    for (GlobalKey key = kFirstKey; key <= kLastKey; ++key) panel.CreateKey(0, key);
    FC_CHECK(panel.getChannel(kLastKey));
    panel.ApplyRole(role, true, true);
    panel.ResetKeys();

    // The server hears only of the conferences that the role names.
    for (const auto& keyset : role.keysets) commands.conferences.erase(keyset.conferenceId);
    FC_CHECK(commands.conferences.empty());
}

const FuzzTarget target{"role_json", Fuzz};

}  // namespace
