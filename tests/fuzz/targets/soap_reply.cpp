// The log-on service's reply, HTTP header included, into the SOAP client. The first byte is the `Operation`.

#include <csignal>
#include <filesystem>

#include "foundation/check.h"
#include "fuzz/harness/canned_server.h"
#include "fuzz/harness/script.h"
#include "fuzz/harness/target.h"
#include "logon/soap/service_client.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

enum class Operation { UserLogOn, ChannelLogOn, UpdateStatus, SoftwareList, Download, Count };

/// A reply can make the client write the file that it asked for, and no other.
void Download(CIvapiC& client) {
    static const TempDir folder;
    const fs::path previous = fs::current_path();
    fs::current_path(folder.Path());
    const bool saved = client.GetSoftwareFile("update.bin", "local") == 0;
    const bool written = fs::remove("local");
    FC_CHECK((written || !saved) && fs::is_empty("."));
    fs::current_path(previous);
}

void Fuzz(ByteSpan input) {
    // Making a client takes as long as a thousand calls.
    static CIvapiC client{"http://127.0.0.1:1", std::nullopt};
    std::signal(SIGPIPE, SIG_IGN);

    const ByteVector step = SplitSteps(input).front();
    ByteReader in{step};
    const auto operation = Choose<Operation>(in);
    const CannedServer server{in.Rest()};
    AuthResponse response;
    m_arraysoftware2 software;
    int status = 0;
    int code = 0;
    if (operation == Operation::UserLogOn) code = client.AuthenticateSoftsetUser({}, response);
    if (operation == Operation::ChannelLogOn) code = client.AuthenticateChannel({}, response);
    if (operation == Operation::UpdateStatus) code = client.SetUpdateStatus("operator", 1, status);
    if (operation == Operation::SoftwareList) code = client.GetAvailableSoftware("1.0", software);
    if (operation == Operation::Download) Download(client);
    FC_CHECK(code == 0 || (!response.routerInitialKey && software.empty() && status == 0));
}

const FuzzTarget target{"soap_reply", Fuzz};

}  // namespace

/// For an element with an id, the SOAP runtime has strncpy copy a text onto itself, which changes nothing.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name is the sanitizer's own
extern "C" [[gnu::visibility("default")]] const char* __asan_default_suppressions() {
    return "interceptor_via_fun:soap_id_enter\n";
}
