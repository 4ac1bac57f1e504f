#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/system/files.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/wait.h"

/// The stand-in log-on service, on real TLS in a Node process. The JSON texts are those of scripted_service.js.
class ScriptedService {
public:
    explicit ScriptedService(const std::string& certificate = "{}")
        : node_{{"node", TestsPath("logon/soap/scripted_service.js"), folder.Path(), certificate}} {
        EXPECT_TRUE(WaitUntil([this] { return FcFileUtils::FileExists(folder.File("port")); }));
    }

    std::string Port() const { return FileText(folder.File("port")); }

    static std::string Envelope(const std::string& body, const std::string& header = "") {
        return "<e:Envelope xmlns:e='http://schemas.xmlsoap.org/soap/envelope/' xmlns:t='urn:trlpl' "
               "xmlns:i='urn:icapi' xmlns:x='http://www.w3.org/2001/XMLSchema-instance'>" +
               header + "<e:Body>" + body + "</e:Body></e:Envelope>";
    }

    static std::string Fault(const std::string& code, const std::string& members) {
        return Envelope("<e:Fault><faultcode>" + code + "</faultcode>" + members + "</e:Fault>");
    }

    /// Sets what the following requests get, and forgets the last one.
    void Reply(const std::string& text, const std::string& options = "{}") {
        std::remove(folder.File("request").c_str());
        EXPECT_TRUE(FcFileUtils::WriteToFile(folder.File("reply"), text));
        EXPECT_TRUE(FcFileUtils::WriteToFile(folder.File("reply.json"), options));
    }

    /// The request line, a line for each header and the body. Empty if no request came.
    std::string Request() const { return FileText(folder.File("request")); }

    /// What the request's SOAP body holds.
    std::string RequestBody() const {
        const std::string request = Request();
        const std::string start = "<SOAP-ENV:Body>";
        const auto from = request.find(start);
        if (from == std::string::npos) return request;
        return request.substr(from + start.size(), request.find("</SOAP-ENV:Body>") - from - start.size());
    }

    TempDir folder;

private:
    ChildProcess node_;
};
