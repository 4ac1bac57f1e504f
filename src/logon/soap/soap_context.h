#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>

struct soap;
struct ssl_st;
struct Namespace;
struct DimeDownload;

/// The namespace table of the log-on service's messages. Its first entry makes them SOAP 1.1.
struct CIvapiNS {
    static const Namespace* GetNS();
};

/// A gSOAP context that is ready to call the log-on service at one endpoint: time-outs, TLS and attachments.
/// One thread at a time.
class SoapContext {
public:
    /// Null when the endpoint names no host or the CA file cannot be used. The server's certificate must chain to
    /// `caFile` alone, or without one to the system's anchors, and must name the endpoint's host.
    ///
    /// A request on `stop` fails a call over TLS at once, though the host look-up and the TCP connect run their course.
    static std::unique_ptr<SoapContext> Create(const std::string& endpoint, const std::optional<std::string>& caFile,
                                               std::stop_token stop = {});

    ~SoapContext();
    SoapContext(const SoapContext&) = delete;
    SoapContext& operator=(const SoapContext&) = delete;

    /// Releases what earlier calls have read, and gives the context to pass to a stub. With `download`, which must
    /// outlive that call, the reply may carry the one attachment that it describes.
    soap* BeginCall(DimeDownload* download = nullptr);

    /// A stub's result, put right where the runtime misjudges a reply: an empty body, or the code of a fault.
    [[nodiscard]] int Classify(int result) const;

    /// The texts of the fault that the last call ended with, received or local; null where there is none.
    [[nodiscard]] const char* FaultString() const;
    [[nodiscard]] const char* FaultDetail() const;

    /// The download that the call in progress on `context` expects, if any.
    static DimeDownload* DownloadOf(const soap* context);

private:
    class Interrupter;

    explicit SoapContext(std::stop_token stop);

    bool PrepareTls(const std::string& endpoint, const std::optional<std::string>& caFile);
    static void OnTlsProgress(const ssl_st* connection, int where, int result);

    soap* const soap_;
    const std::stop_token stop_;
    std::unique_ptr<Interrupter> interrupter_;  // Of the latest connection.
    DimeDownload* download_ = nullptr;
};
