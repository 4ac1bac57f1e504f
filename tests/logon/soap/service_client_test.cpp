/*
 * Runs the SOAP client against a scripted service over TLS and checks its requests, its reading of
 * replies, its error codes and its downloads. A test first sets the reply, then calls the client
 * and compares the result, the output and the request that the service recorded. A reply stays in
 * force until it is replaced, so several calls can share one. The data query goes straight to the
 * gSOAP stub, and the last test drives the DIME callbacks without a service.
 */
#include "logon/soap/service_client.h"

#include <soapH.h>

#include <csignal>
#include <filesystem>
#include <random>

#include "foundation/system/socket.h"
#include "logon/soap/dime.h"
#include "logon/soap/soap_context.h"
#include "scripted_service.h"
#include "support/log_capture.h"

namespace {

class ServiceClient : public testing::Test {
protected:
    // Writing to a connection that the other side has closed would otherwise end the whole test
    // process. Ignored, the signal turns into an error from the write.
    ServiceClient() { std::signal(SIGPIPE, SIG_IGN); }

    void Reply(const std::string& body, const std::string& header = "") {
        service.Reply(ScriptedService::Envelope(body, header));
    }

    /// Has the service attach `data`, with the members of the DIME options given, and downloads it to `localName`.
    int Download(const std::string& data, const std::string& localName, const std::string& dime, int cut = 0) {
        // The SOAP body only points to the attachment, whose data the service takes from this
        // file. The options come out as, for example, {"cut":8,"dime":{"name":"x"}}.
        FcFileUtils::WriteToFile(service.folder.File("attachment"), data);
        service.Reply(ScriptedService::Envelope("<t:trlpl-getSoftwareFileExResponse><t:software href='file'/>"
                                                "</t:trlpl-getSoftwareFileExResponse>"),
                      R"({"cut":)" + std::to_string(cut) + R"(,"dime":{)" + dime + "}}");
        return client.GetSoftwareFile("update.bin", localName);
    }

    // The name goes into the JSON unescaped, so it must not contain quotes or backslashes.
    static std::string Named(const std::string& name) { return R"("name":")" + name + '"'; }

    // Members are initialised in the order of declaration, which matters here: `local` needs the
    // folder, `endpoint` the port of the running service, and `client` the endpoint.
    ScriptedService service;
    TempDir downloads;
    const std::string local = downloads.File("local");
    const std::string endpoint = "https://localhost:" + service.Port();
    CIvapiC client{endpoint, service.folder.File("cacert.pem")};
    AuthResponse answer;
};

TEST_F(ServiceClient, PostsALiteralSoap11Envelope) {
    Reply("<t:trlpl-setUpdateStatusResponse><t:result>-5</t:result></t:trlpl-setUpdateStatusResponse>");
    int result = 0;
    EXPECT_EQ(client.SetUpdateStatus("", 0, result), 0);
    EXPECT_EQ(result, -5);

    const std::string request = service.Request();
    EXPECT_TRUE(request.starts_with("POST /\nhost: localhost:" + service.Port() + "\n")) << request;
    // The empty user name and the zero status must appear as elements instead of being left out.
    for (const char* piece :
         {"\ncontent-type: text/xml; charset=utf-8\n", "\ncontent-length: ", "\nconnection: close\n",
          "\nsoapaction: \"\"\n",
          R"(<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" )"
          R"(xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/" )"
          R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema" )"
          R"(xmlns:ns3="urn:trlpl" xmlns:ns5="urn:icapi"><SOAP-ENV:Body><ns3:trlpl-setUpdateStatus>)"
          R"(<username/><status>0</status></ns3:trlpl-setUpdateStatus></SOAP-ENV:Body>)"}) {
        EXPECT_NE(request.find(piece), std::string::npos) << piece << " is not in\n" << request;
    }

    // Without a result element the output becomes 0 and does not keep the -5 of the call before.
    Reply("<t:trlpl-setUpdateStatusResponse/>");
    EXPECT_EQ(client.SetUpdateStatus("", 0, result), 0);
    EXPECT_EQ(result, 0);
}

TEST_F(ServiceClient, ReadsMembersInAnyOrderAndNamespaceAndSkipsOthers) {
    // The unknown `extra` is skipped with all it holds, so its inner userId of 1 does not displace
    // 42. Of two userStatus elements the first counts. Members are accepted with either prefix or
    // none, and a header that need not be understood is ignored.
    Reply(
        "<t:trlpl-authresponse-t x:type='t:any'><routerInitialKey>key</routerInitialKey>"
        "<routerIvpAddress x:nil='true'/><softsetAddressStatus/><softsetVersionUrl>url</softsetVersionUrl>"
        "<t:extra><userId>1</userId></t:extra><i:softsetVersionName>name</i:softsetVersionName>"
        "<softsetVersionStatus>old</softsetVersionStatus><t:userId>42</t:userId>"
        "<userStatus>first</userStatus><userStatus>second</userStatus></t:trlpl-authresponse-t><t:trailer/>",
        "<e:Header><t:session>1</t:session></e:Header>");
    ASSERT_EQ(client.AuthenticateSoftsetUser({}, answer), 0);
    EXPECT_EQ(answer.id, 42);
    using Texts = std::vector<std::optional<std::string>>;
    // A nil element reads as no value, while an empty one reads as an empty string.
    EXPECT_EQ((Texts{answer.status, answer.versionStatus, answer.versionName, answer.versionUrl, answer.addressStatus,
                     answer.routerIvpAddress, answer.routerInitialKey}),
              (Texts{"first", "old", "name", "url", "", std::nullopt, "key"}));
}

TEST_F(ServiceClient, RefusesRepliesThatBreakTheSchema) {
    // The previous test passes with a session header. Only mustUnderstand makes it an error here.
    Reply("<t:trlpl-authresponse-t/>", "<e:Header><t:session e:mustUnderstand='1'/></e:Header>");
    EXPECT_EQ(client.AuthenticateSoftsetUser({}, answer), SOAP_MUSTUNDERSTAND);

    // In turn: the response element in the wrong namespace, an unknown member in the envelope's
    // namespace, which is not skipped as others are, and an id that is not a number.
    for (const char* body : {"<i:trlpl-authresponse-t/>", "<t:trlpl-authresponse-t><e:odd/></t:trlpl-authresponse-t>",
                             "<t:trlpl-authresponse-t><userId>many</userId></t:trlpl-authresponse-t>"}) {
        Reply(body);
        EXPECT_NE(client.AuthenticateSoftsetUser({}, answer), 0) << body;
    }

    // 17 << 20 is 17,825,792 characters in an otherwise valid reply, so it is the size that gets
    // it refused.
    Reply("<t:trlpl-authresponse-t><userStatus>" + std::string(17 << 20, 'x') +
          "</userStatus></t:trlpl-authresponse-t>");
    EXPECT_NE(client.AuthenticateSoftsetUser({}, answer), 0);
}

TEST_F(ServiceClient, ListsTheAvailableSoftware) {
    // The second item lacks a version and a compatibility flag, which read as an empty string and
    // 0.
    Reply(
        "<i:icapi-arraysoftware-t><item><filename>a</filename><version>1</version><isCompatible>1</isCompatible></item>"
        "<i:item><filename>b</filename></i:item></i:icapi-arraysoftware-t>");
    m_arraysoftware2 software;
    EXPECT_EQ(client.GetAvailableSoftware("2.8", software), 0);
    EXPECT_EQ(software, (m_arraysoftware2{{"a", "1", 1}, {"b", "", 0}}));
    EXPECT_EQ(
        service.RequestBody(),
        "<ns5:icapi-getAvailableSoftware><mySoftwareVersion>2.8</mySoftwareVersion></ns5:icapi-getAvailableSoftware>");

    // `software` still holds two entries here, so this also shows that a call replaces the list
    // instead of adding to it.
    Reply("<i:icapi-arraysoftware-t/>");
    EXPECT_EQ(client.GetAvailableSoftware("2.8", software), 0);
    EXPECT_TRUE(software.empty());
}

TEST_F(ServiceClient, TheDataQueryHasAStub) {
    const auto context = SoapContext::Create(endpoint, service.folder.File("cacert.pem"));
    char first[] = "first";
    // The second item keeps a null pointer and is sent as an empty element, so the count of two is
    // preserved.
    ns5__icapi_name_t items[2]{};
    items[0].item = first;
    ns5__icapi_arrayofname_t names{};
    names.__size = 2;
    names.item = items;
    ns5__icapi_arrayofdata_t data{};
    const auto call = [&] {
        return soap_call_ns5__icapi_getData(context->BeginCall(), endpoint.c_str(), "", &names, &data);
    };

    // Four base64 digits without padding make 3 bytes, and one padding sign leaves 2. The type
    // attribute on the second item makes no difference.
    Reply("<i:icapi-arrayofdata-t><item>AAEC</item><item x:type='t:base64Binary'>aGk=</item></i:icapi-arrayofdata-t>");
    ASSERT_EQ(call(), SOAP_OK);
    EXPECT_EQ(service.RequestBody(),
              "<ns5:icapi-getData><names><item><item>first</item></item><item></item></names></ns5:icapi-getData>");
    ASSERT_EQ(data.__size, 2);
    EXPECT_EQ(data.item[0].__size, 3);
    EXPECT_EQ(AsText(ByteSpan(data.item[1].__ptr, data.item[1].__size)), "hi");

    service.Reply(ScriptedService::Fault("t:Denied", "<faultstring>17</faultstring><detail><why>no</why></detail>"));
    EXPECT_EQ(call(), SOAP_FAULT);
    EXPECT_STREQ(context->FaultString(), "17");
    // The detail is handed over as the XML inside it, tags included.
    EXPECT_STREQ(context->FaultDetail(), "<why>no</why>");
}

TEST_F(ServiceClient, NoFaultPassesForSuccess) {
    const auto fault = [](const std::string& code, const std::string& text) {
        return ScriptedService::Fault(code, "<faultstring>" + text + "</faultstring>");
    };
    // With a fault code of the service's own, the number leading the fault string becomes the
    // result, as " 17 seats" gives 17. Text without a number, 0, or a number too large gives
    // -1234, since 0 would read as success. Standard Server and Client faults keep gSOAP's codes
    // whatever their text says, and a reply that is not SOAP gives its HTTP status.
    const struct {
        std::string reply;
        int status, ofAuthentication, ofOthers;
    } cases[] = {
        {fault("t:Denied", " 17 seats"), 500, 17, 17},
        {fault("t:Denied", "no digits"), 500, -1234, -1234},
        {fault("t:Denied", "0"), 200, -1234, -1234},
        {fault("t:Denied", "4294967296"), 500, -1234, -1234},
        {fault("t:Denied", "4294967313"), 500, -1234, -1234},  // 2^32 + 17, which a 32-bit reading takes for 17
        {ScriptedService::Fault("t:Denied", ""), 500, -123, -1234},
        {fault("e:Server", "17"), 500, SOAP_SVR_FAULT, SOAP_SVR_FAULT},
        {fault("e:Client", "17"), 400, SOAP_CLI_FAULT, SOAP_CLI_FAULT},
        {"<e:Envelope xmlns:e='http://www.w3.org/2003/05/soap-envelope'><e:Body><e:Fault><e:Code><e:Value>e:Other"
         "</e:Value></e:Code><e:Reason><e:Text>18</e:Text></e:Reason></e:Fault></e:Body></e:Envelope>",
         500, 18, 18},
        {ScriptedService::Envelope(""), 200, SOAP_NO_TAG, SOAP_NO_TAG},
        {"not here", 404, 404, 404},
    };
    // The two authentication calls differ from the rest only for a fault without a string, where
    // they return -123 instead of -1234.
    for (const auto& [reply, status, ofAuthentication, ofOthers] : cases) {
        SCOPED_TRACE(reply);
        service.Reply(reply, R"({"status":)" + std::to_string(status) + "}");
        int result = 0;
        m_arraysoftware2 software;
        EXPECT_EQ(client.AuthenticateSoftsetUser({}, answer), ofAuthentication);
        EXPECT_EQ(client.AuthenticateChannel({}, answer), ofAuthentication);
        EXPECT_EQ(client.SetUpdateStatus("", 0, result), ofOthers);
        EXPECT_EQ(client.GetSoftwareFile("", local), ofOthers);
        EXPECT_EQ(client.GetAvailableSoftware("", software), ofOthers);
    }
}

TEST_F(ServiceClient, ReportsAServerThatItCannotReachOrTrust) {
    LogCapture log;
    // Bound but not listening, so connections are refused, and no other process can take the port
    // meanwhile.
    FCSock notListening;
    ASSERT_TRUE(notListening.Open(false) && notListening.Bind("127.0.0.1", 0));
    CIvapiC refused{"https://127.0.0.1:" + std::to_string(notListening.GetLocalPort()), std::nullopt};
    EXPECT_EQ(refused.AuthenticateSoftsetUser({}, answer), -123);
    EXPECT_TRUE(log.Contains(R"(AuthenticateSoftsetUser(): Error - soap_faultstring: "Connection refused")"))
        << log.Text();
    // The download passes on gSOAP's own code where authentication gave -123.
    EXPECT_EQ(refused.GetSoftwareFile("", local), SOAP_TCP_ERROR);

    // These certificates do not vouch for the service, so the TLS connection fails. Authentication
    // returns that code as it is.
    EXPECT_EQ(CIvapiC(endpoint, service.folder.File("stranger.pem")).AuthenticateChannel({}, answer), SOAP_SSL_ERROR);
    // None of these endpoints names a host, which gives -1.
    for (const char* nowhere : {"", ":443", "https://:443"}) {
        EXPECT_EQ(CIvapiC(nowhere, std::nullopt).AuthenticateChannel({}, answer), -1);
    }
}

TEST_F(ServiceClient, StreamsAChunkedDownloadToItsFile) {
    // More than a reply may hold in memory.
    std::string data((17 << 20) + 3, '\0');
    // The default seed gives the same bytes on every run, and their variety would reveal a chunk
    // that is lost, repeated or out of place.
    std::minstd_rand random;
    for (char& byte : data) byte = static_cast<char>(random() >> 8);

    EXPECT_EQ(Download(data, local, Named(local)), 0);
    // Comparing inside EXPECT_TRUE keeps 17 MiB of data out of the failure message.
    EXPECT_TRUE(FileText(local) == data);
    EXPECT_EQ(service.RequestBody(), "<ns3:trlpl-getSoftwareFileEx><remotename>update.bin</remotename><localname>" +
                                         local + "</localname></ns3:trlpl-getSoftwareFileEx>");

    // The file from the first download is still there, so an empty attachment has to truncate it.
    EXPECT_EQ(Download("", local, Named(local)), 0);
    EXPECT_EQ(FileText(local), "");
}

TEST_F(ServiceClient, OpensNoFileButTheOneAskedFor) {
    // The attachment's name must match the requested local name exactly. A parent path, a
    // neighbouring file, a name that merely begins with the right one and a missing name are
    // refused, and so is the right name with a declared length of 3.
    for (const std::string& dime :
         {Named("../x"), Named(downloads.File("x")), Named(local + "2"),
          Named(local + "2") + R"(,"declaredLength":65535)", Named("x") + R"(,"declaredLength":65535)",
          Named(local) + R"(,"declaredLength":3)", std::string{}}) {
        EXPECT_EQ(Download("data", local, dime), SOAP_SVR_FAULT) << dime;
    }

    // Nor is the name of an earlier download good for a later call.
    service.Reply(ScriptedService::Envelope("<t:trlpl-authresponse-t/>"), R"({"dime":{)" + Named(local) + "}}");
    EXPECT_EQ(client.AuthenticateSoftsetUser({}, answer), SOAP_SVR_FAULT);

    // Refusal has to come before a file is created, so not even an empty one may remain.
    EXPECT_TRUE(std::filesystem::is_empty(downloads.Path()));
    EXPECT_FALSE(std::filesystem::exists("../x"));
}

TEST_F(ServiceClient, ADownloadFailsUnlessTheWholeFileWasSaved) {
    const std::string large(300'000, 'x');
    // Each write to this device fails for lack of space. Little data stays in the stream's buffer,
    // so the error appears only when that is flushed, while the larger data fails during the
    // transfer.
    EXPECT_NE(Download("fits the buffer", "/dev/full", Named("/dev/full")), 0);
    EXPECT_NE(Download(large, "/dev/full", Named("/dev/full")), 0);
    // `local` does not exist as a directory, so the file cannot be opened.
    EXPECT_NE(Download(large, local + "/x", Named(local + "/x")), 0);

    // Cut inside the last chunk, and exactly before it.
    const std::string chunks = Named(local) + R"(,"chunkSize":100000)";
    // 300,000 bytes make three chunks. Taking off 8 bytes leaves the last one short. Taking off 12
    // + 100,000 removes it with its 12-byte DIME header, so the data stops at a record boundary
    // and only the missing final record shows the loss.
    EXPECT_NE(Download(large, local, chunks, 8), 0);
    EXPECT_NE(Download(large, local, chunks, 12 + 100'000), 0);

    // The content sits in the reply itself instead of an attachment, so nothing is saved, and that
    // must not count as success.
    Reply("<t:trlpl-getSoftwareFileExResponse><software>aGk=</software></t:trlpl-getSoftwareFileExResponse>");
    EXPECT_NE(client.GetSoftwareFile("update.bin", local), 0);
}

TEST(DimeCallbacks, AServerSavesToANewFileThatCanBeSentOn) {
    soap context;
    // The callback chooses the file's name itself, and this test learns it from the line printed
    // to stderr.
    testing::internal::CaptureStderr();
    void* file = serv_dime_write_open(&context, "", "", nullptr);
    const std::string line = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(file && line.starts_with("Saving file /tmp/data")) << line;
    EXPECT_EQ(dime_write(&context, file, "hello", 5), SOAP_OK);
    // Closing flushes what was written, so it has to come before the file is opened for reading.
    dime_write_close(&context, file);

    // Takes the path from the first slash and leaves out the line's last character, the newline.
    std::string name = line.substr(line.find('/'), line.size() - line.find('/') - 1);
    void* stream = dime_read_open(&context, name.data(), "", "", nullptr);
    // The open stream can still read the file after its name is gone, and removing it now cleans
    // up even if the next check ends the test.
    std::remove(name.c_str());
    ASSERT_TRUE(stream);
    char text[8]{};
    // Asks for 8 bytes and gets the 5 there are. The zeros already in `text` end the string.
    EXPECT_EQ(dime_read(&context, stream, text, sizeof text), 5U);
    EXPECT_STREQ(text, "hello");
    dime_read_close(&context, stream);
    soap_end(&context);
}

}  // namespace
