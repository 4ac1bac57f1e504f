// The RK interface's answer, as the host passes it on, into a log-on that waits for it. Each step is the answer to
// one log-on.

#include "addon/core/rk_connect_mgr.h"
#include "foundation/check.h"
#include "fuzz/harness/script.h"
#include "fuzz/harness/target.h"

namespace {

struct Host : RkConnectMgr::Link {
    void ExecuteRKAuthenticationRequest(std::string /*request*/) noexcept override {
        bridge.OnAuthenticationResponse(answer);
    }
    void ApplyAnswer(const RkConnectMgr::Settings& settings) override { applied = settings; }

    RkConnectMgr::CRkConnectMgr bridge{*this};
    std::string_view answer;
    std::optional<RkConnectMgr::Settings> applied;
};

void Fuzz(ByteSpan input) {
    Host host;
    for (const auto& step : SplitSteps(input)) {
        host.answer = AsText(step);
        host.applied.reset();
        std::string token;
        const int result = host.bridge.SendAuthenticationRequest("studio", 443, "ann", "secret", 5, {}, token);

        // Any answer ends the wait, and only one with a token lets the user in.
        FC_CHECK(host.applied && !host.bridge.IsBusy());
        FC_CHECK(result != LoginResultCode_Passed || (!token.empty() && host.applied->userName));
    }
}

const FuzzTarget target{"rk_answer", Fuzz};

}  // namespace
