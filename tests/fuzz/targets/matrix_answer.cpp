// The matrix's answer into a log-on. The first step is the client's unique identifier, if it is as long as one; each
// later step is what one read gets.

#include "client/settings/client_config.h"
#include "client/task/client_task.h"
#include "foundation/settings/config.h"
#include "foundation/system/socket.h"
#include "fuzz/harness/canned_server.h"
#include "fuzz/harness/script.h"
#include "fuzz/harness/target.h"
#include "ivp/frame_cipher.h"
#include "logon/matrix_logon.h"
#include "support/scoped_singleton.h"

namespace {

void Fuzz(ByteSpan input) {
    const ScopedSingleton<IClientConfig> config;
    config->SetConfig(std::make_shared<FCConfig>("", "Settings"));

    const auto steps = SplitSteps(input);
    const ConnectionProfile profile{
        .userName = "OPS1", .password = "secret", .loginServerAddress = "127.0.0.1", .uniqueIdentifier = steps.front()};
    IClientTask task{profile};
    const CannedServer matrix{std::span{steps}.subspan(1)};
    const LoginResultCode result = ProcessMeridaxLogin(task, profile, {});
    FC_CHECK(result != LoginResultCode_ConnectFailed && result != LoginResultCode_SendFailed);

    // A log-on gives all that the call needs, or changes nothing.
    const ConnectionProfile outcome = task.GetProfile();
    if (result == LoginResultCode_Passed) {
        FC_CHECK(ParseIpv4(outcome.mediaServerAddress) && FrameCipher::IsKey(outcome.initialHexKey));
    } else {
        FC_CHECK(outcome.mediaServerAddress.empty() && outcome.initialHexKey.empty());
    }
}

const FuzzTarget target{"matrix_answer", Fuzz};

}  // namespace
