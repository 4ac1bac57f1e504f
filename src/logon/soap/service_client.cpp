#include "logon/soap/service_client.h"

#include <soapH.h>

#include <cstdlib>
#include <utility>

#include "foundation/log.h"
#include "logon/soap/dime.h"
#include "logon/soap/soap_context.h"

namespace {

constexpr const char* kNoAction = "";

// The runtime would silently cut a longer one short, and call somewhere else.
constexpr std::size_t kMaxEndpointLength = SOAP_TAGLEN - 1;

const char* TextOr(const char* text, const char* absent = "") {
    return text ? text : absent;
}

std::optional<std::string> Copy(const char* text) {
    return text ? std::optional<std::string>{text} : std::nullopt;
}

/// The service puts its error number in the fault's text. Never 0, which would pass for success.
int FaultNumber(const char* text) {
    const long number = text ? std::strtol(text, nullptr, 10) : 0;
    return number != 0 && std::in_range<int>(number) ? static_cast<int>(number) : CIvapiC::kUnnumberedFault;
}

}  // namespace

bool CIvapiC::IsEmptyAnswer(int result) {
    // An empty body is what SoapContext::Classify reports as a missing tag.
    return result == kUnnumberedFault || result == SOAP_NO_TAG;
}

CIvapiC::CIvapiC(std::string_view endpoint, const std::optional<std::string>& caFile, std::stop_token stop)
    : endpoint_{endpoint} {
    if (endpoint.empty() || endpoint.front() == ':' || endpoint.size() > kMaxEndpointLength) {
        FC_LOG(4, "General", "CIvapiC::CIvapiC: no valid server address");
        return;
    }
    FC_LOG(8, "General", "CIvapiC - initializing SOAP connection to server('" << endpoint << "')");
    context_ = SoapContext::Create(endpoint_, caFile, std::move(stop));
    if (!context_) {
        FC_LOG(2, "General",
               "CIvapiC::CIvapiC: cannot prepare TLS for this server, CA file: " << caFile.value_or("none"));
    }
}

CIvapiC::~CIvapiC() {
    if (context_) FC_LOG(32, "General", "[ICAPIC]Cleaning up Soap");
}

int CIvapiC::AuthenticateSoftsetUser(const AuthRequest& request, m_authresponse& response) {
    if (!context_) return kNoAnswer;
    ns3__trlpl_authresponse_t reply{};
    const int code = context_->Classify(soap_call_ns3__trlpl_authenticatesoftsetuser(
        context_->BeginCall(), endpoint_.c_str(), kNoAction, request.username.c_str(), request.hexPaSsmd5Pswd.c_str(),
        request.version.c_str(), request.ipAddress.c_str(), request.srcCallId, &reply));
    if (code != SOAP_OK) return AuthenticationFailure(code, "CIvapiC::AuthenticateSoftsetUser()", ": ");

    response = {Copy(reply.userStatus),           reply.userId,
                Copy(reply.softsetVersionStatus), Copy(reply.softsetVersionName),
                Copy(reply.softsetVersionUrl),    Copy(reply.softsetAddressStatus),
                Copy(reply.routerIvpAddress),     Copy(reply.routerInitialKey)};
    return 0;
}

int CIvapiC::AuthenticateChannel(const AuthRequest& request, m_channel_authresponse& response) {
    if (!context_) return kNoAnswer;
    ns3__trlpl_channel_authresponse_t reply{};
    const int code = context_->Classify(soap_call_ns3__trlpl_authenticatechannel(
        context_->BeginCall(), endpoint_.c_str(), kNoAction, request.username.c_str(), request.hexPaSsmd5Pswd.c_str(),
        request.version.c_str(), request.ipAddress.c_str(), request.srcCallId, &reply));
    if (code != SOAP_OK) return AuthenticationFailure(code, "CIvapiC::AuthenticateChannel()", " ");

    response = {Copy(reply.status),
                reply.channelId,
                Copy(reply.channelVersionStatus),
                Copy(reply.channelVersionName),
                Copy(reply.channelVersionUrl),
                Copy(reply.channelAddressStatus),
                Copy(reply.routerIvpAddress),
                Copy(reply.routerInitialKey)};
    return 0;
}

int CIvapiC::SetUpdateStatus(const std::string& username, int status, int& result) {
    FC_LOG(8, "General", "CIvapiC::SetUpdateStatus - status " << status);
    if (!context_) return kNoAnswer;
    int reply = 0;
    const int code = context_->Classify(soap_call_ns3__trlpl_setUpdateStatus(
        context_->BeginCall(), endpoint_.c_str(), kNoAction, username.c_str(), status, &reply));
    if (code != SOAP_OK) return HandleFault(code);
    result = reply;
    return 0;
}

int CIvapiC::GetSoftwareFile(const std::string& remoteName, const std::string& localName) {
    if (!context_) return kNoAnswer;
    FC_LOG(8, "General", "Getting remote file '" << remoteName << "' ...");
    DimeDownload download{.localName = localName};
    ns3__trlpl_data_t file{};
    const int code = context_->Classify(soap_call_ns3__trlpl_getSoftwareFileEx(
        context_->BeginCall(&download), endpoint_.c_str(), kNoAction, remoteName.c_str(), localName.c_str(), &file));
    if (code != SOAP_OK) return HandleFault(code);
    if (!download.saved) {
        FC_LOG(2, "General", "Remote file '" << remoteName << "' was not saved to '" << localName << "'");
        return kNoAnswer;
    }

    FC_LOG(8, "General",
           "Got remote file '" << remoteName << "' copied to '" << localName
                               << "' via a 'Chunked streaming DIME' transfer");
    FC_LOG(8, "General",
           "FILE: size (incomplete part) " << file.__size << ", id '" << TextOr(file.id) << "', type '"
                                           << TextOr(file.type) << "', options '" << TextOr(file.options) << "'");
    return 0;
}

int CIvapiC::GetAvailableSoftware(const std::string& fromVersion, m_arraysoftware2& software) {
    if (!context_) return kNoAnswer;
    FC_LOG(1, "General", "CIvapiC::GetAvailableSoftware - fromVersion " << fromVersion);
    ns5__icapi_arraysoftware_t reply{};
    const int code = context_->Classify(soap_call_ns5__icapi_getAvailableSoftware(
        context_->BeginCall(), endpoint_.c_str(), kNoAction, fromVersion.c_str(), &reply));
    FC_LOG(16, "General", "Result:" << code);
    if (code != SOAP_OK) return HandleFault(code);

    software.clear();
    for (int i = 0; i < reply.__size; ++i) {
        software.push_back({TextOr(reply.item[i].filename), TextOr(reply.item[i].version), reply.item[i].isCompatible});
    }
    return 0;
}

int CIvapiC::AuthenticationFailure(int code, std::string_view operation, std::string_view separator) const {
    if (code == SOAP_EOF) {
        FC_LOG(2, "General", operation << separator << "EOF Error - probably timed out!");
        return kNoAnswer;
    }
    if (code != SOAP_FAULT && code != SOAP_TCP_ERROR) {
        FC_LOG(2, "General", operation << ": DEFAULT case met for result(" << code << ")");
        return code;
    }

    const char* text = context_->FaultString();
    FC_LOG(2, "General",
           operation << separator << "Error - soap_faultstring: \"" << TextOr(text, "no explicit fault string")
                     << "\" soap_faultdetail: \"" << TextOr(context_->FaultDetail(), "no details") << '"');
    return code == SOAP_FAULT && text ? FaultNumber(text) : kAuthenticationFault;
}

int CIvapiC::HandleFault(int code) const {
    FC_LOG(16, "General", "CIvapiC::HandleFault( " << code << " )");
    if (code == SOAP_EOF) FC_LOG(2, "General", "CIvapiC::HandleFault(): EOF Error - probably timed out!");
    const char* text = context_->FaultString();
    FC_LOG(8, "General",
           "CIvapiC::HandleFault(): '" << TextOr(text, "no explicit fault string") << " -- "
                                       << TextOr(context_->FaultDetail(), "no details") << "'");
    return code == SOAP_FAULT ? FaultNumber(text) : code;
}
