#include "logon/soap/soap_context.h"

#include <fcntl.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <soapH.h>
#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <new>
#include <string_view>
#include <utility>

#include "foundation/system/socket.h"
#include "logon/soap/dime.h"

namespace {

constexpr int kConnectTimeoutSeconds = 3;
constexpr int kTransferStepTimeoutSeconds = 10;

// What a server can make the client hold in memory. Only a download, which is streamed to a file, may be longer.
constexpr std::uint64_t kMaxReplyBytes = 16 << 20;
constexpr std::uint64_t kMaxDownloadBytes = 0x7FFFFFFF;

soap* NewContext() {
    // OpenSSL 3 initialises itself, and inside a host process it is the host's to configure.
    static std::once_flag once;
    std::call_once(once, soap_ssl_noinit);

    soap* context = soap_new();
    if (!context) throw std::bad_alloc{};
    return context;
}

}  // namespace

/// Shuts a connection down when a stop is requested. It has a descriptor of its own, because the runtime may close its
/// one, and the number be reused, at any time.
class SoapContext::Interrupter {
public:
    Interrupter(int descriptor, const std::stop_token& stop) {
        socket_.Attach(fcntl(descriptor, F_DUPFD_CLOEXEC, 0));
        onStop_.emplace(stop, [this] { shutdown(socket_.GetDescriptor(), SHUT_RDWR); });
    }

private:
    FCSock socket_;
    std::optional<std::stop_callback<std::function<void()>>> onStop_;
};

const Namespace* CIvapiNS::GetNS() {
    return namespaces;
}

std::unique_ptr<SoapContext> SoapContext::Create(const std::string& endpoint, const std::optional<std::string>& caFile,
                                                 std::stop_token stop) {
    std::unique_ptr<SoapContext> context{new SoapContext{std::move(stop)}};
    return context->PrepareTls(endpoint, caFile) ? std::move(context) : nullptr;
}

SoapContext::SoapContext(std::stop_token stop) : soap_{NewContext()}, stop_{std::move(stop)} {
    soap_->user = this;
    soap_->connect_timeout = kConnectTimeoutSeconds;
    soap_->send_timeout = kTransferStepTimeoutSeconds;
    soap_->recv_timeout = kTransferStepTimeoutSeconds;
    soap_->maxlength = kMaxReplyBytes;
    soap_set_namespaces(soap_, CIvapiNS::GetNS());

    soap_->fdimereadopen = dime_read_open;
    soap_->fdimeread = dime_read;
    soap_->fdimereadclose = dime_read_close;
    soap_->fdimewriteopen = dime_write_open;
    soap_->fdimewrite = dime_write;
    soap_->fdimewriteclose = dime_write_close;
}

SoapContext::~SoapContext() {
    soap_destroy(soap_);
    soap_end(soap_);
    soap_free(soap_);
}

bool SoapContext::PrepareTls(const std::string& endpoint, const std::optional<std::string>& caFile) {
    // The host as the runtime will read it. OpenSSL would take an empty one as "check no name".
    soap_set_endpoint(soap_, endpoint.c_str());
    if (soap_->host[0] == '\0') return false;

    // Unless told not to, the runtime trusts the system's anchors beside the CA file.
    const unsigned short flags = SOAP_SSL_REQUIRE_SERVER_AUTHENTICATION | (caFile ? SOAP_SSL_NO_DEFAULT_CA_PATH : 0);
    if (soap_ssl_client_context(soap_, flags, nullptr, nullptr, caFile ? caFile->c_str() : nullptr, nullptr, nullptr)) {
        return false;
    }

    SSL_CTX_set_app_data(soap_->ctx, this);
    SSL_CTX_set_info_callback(soap_->ctx, OnTlsProgress);

    // The runtime's own name check is content with a matching common name, whatever the alternative names say.
    X509_VERIFY_PARAM* checks = SSL_CTX_get0_param(soap_->ctx);
    return X509_VERIFY_PARAM_set1_ip_asc(checks, soap_->host) == 1 ||
           X509_VERIFY_PARAM_set1_host(checks, soap_->host, 0) == 1;
}

soap* SoapContext::BeginCall(DimeDownload* download) {
    soap_destroy(soap_);
    soap_end(soap_);
    download_ = download;
    soap_->recv_maxlength = download ? kMaxDownloadBytes : kMaxReplyBytes;
    return soap_;
}

int SoapContext::Classify(int result) const {
    // The runtime takes an empty body for success, and stops reading inside the envelope.
    if (result == SOAP_OK) return soap_->level == 0 ? SOAP_OK : SOAP_NO_TAG;

    // It rewrites a fault's code with our prefix, and then knows it only if the reply has declared that one too.
    static constexpr std::pair<std::string_view, int> kStandardFaults[] = {
        {"SOAP-ENV:Server", SOAP_SVR_FAULT},
        {"SOAP-ENV:Receiver", SOAP_SVR_FAULT},
        {"SOAP-ENV:Client", SOAP_CLI_FAULT},
        {"SOAP-ENV:Sender", SOAP_CLI_FAULT},
        {"SOAP-ENV:MustUnderstand", SOAP_MUSTUNDERSTAND},
        {"SOAP-ENV:VersionMismatch", SOAP_VERSIONMISMATCH},
    };
    const char* const* code = result == SOAP_FAULT ? soap_faultcode(soap_) : nullptr;
    for (const auto& [name, standard] : kStandardFaults) {
        if (code && *code && name == *code) return standard;
    }
    return result;
}

const char* SoapContext::FaultString() const {
    return soap_fault_string(soap_);
}

const char* SoapContext::FaultDetail() const {
    return soap_fault_detail(soap_);
}

DimeDownload* SoapContext::DownloadOf(const soap* context) {
    return static_cast<const SoapContext*>(context->user)->download_;
}

void SoapContext::OnTlsProgress(const SSL* connection, int where, int /*result*/) {
    // The first moment at which the runtime lets us see its socket.
    if (where != SSL_CB_HANDSHAKE_START) return;
    auto& self = *static_cast<SoapContext*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(connection)));
    self.interrupter_ = std::make_unique<Interrupter>(SSL_get_fd(connection), self.stop_);
}
