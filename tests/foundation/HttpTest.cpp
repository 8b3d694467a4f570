// The HTTP client against the web-service stand-in on the loopback address.
#include "CHttp.h"
#include "CInternetHandle.h"
#include "CXRHttp.h"
#include "KDWebService.h"
#include "KdTestSupport.h"
#include "KdWinInet.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>

using kdsim::ScriptedResponse;
using kdsim::WebServiceStandIn;
using kdwin::testing::InternetCall;

namespace {

// Goes through QString so that UTF-8 bytes become UTF-16 units, the form in which the client's
// setters take text.
std::u16string wide(const std::string &text)
{
    return QString::fromStdString(text).toStdU16String();
}

// Takes the length from GetSize(), not from a terminating NUL, so a zero byte inside a body would
// stay in the comparison.
std::string bytesOf(const CUBuffer &buffer)
{
    return std::string(reinterpret_cast<const char *>(buffer.GetData()), buffer.GetSize());
}

// The position, not just the presence, is returned so that callers can compare the order of two
// lines. The match is case-sensitive and runs from the start of the line. -1 means absent, so
// callers must check for that before using the result as an index.
int indexOfHeader(const kdsim::RecordedRequest &request, const std::string &prefix)
{
    for (size_t i = 0; i < request.headerLines.size(); ++i) {
        if (request.headerLines[i].compare(0, prefix.size(), prefix) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// HRESULT is signed, and failure codes have the top bit set, so the cast turns them negative. The
// low 16 bits of the network codes used here are the WinINet error: 0x80072EE7 ends in 0x2EE7,
// which is 12007.
constexpr kdwin::HRESULT hr(uint32_t value)
{
    return static_cast<kdwin::HRESULT>(value);
}

class HttpTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A proxy from the environment must not take loopback traffic away.
        kdtest::clearProxyEnvironment();
        // Nothing here may wait 30 s if the client misbehaves.
        kdwin::testing::setInternetTimeoutOverride(5000);
    }

    void SetUp() override { ASSERT_TRUE(server.start()); }
    // Faults and the time-out override are set through free functions and outlive the fixture. A
    // fault left in the queue would hit the next test's first matching call, and the 300 ms set by
    // the time-out test would otherwise stay in force.
    void TearDown() override
    {
        kdwin::testing::clearInternetFaults();
        kdwin::testing::setInternetTimeoutOverride(5000);
    }

    std::u16string url(const std::string &path) const { return wide(server.baseUrl() + path); }

    // One report as the site report dialog sends it.
    kdwin::HRESULT post(const std::u16string &target, const std::u16string &body,
                        CUBuffer *response = nullptr)
    {
        // A new client for each call keeps headers, body and split URL of one post from leaking
        // into the next.
        CXRHttp http;
        http.SetContentType(u"text/plain");
        http.SetExtraText(u"");
        http.SetUrl(target.c_str());
        http.SetVerb(u"POST");
        http.SetBody(body.c_str());
        const kdwin::HRESULT result = http.Execute();
        // The response is fetched whatever Execute() returned, so a test can look at what the
        // buffer holds after a failure too.
        if (response)
            http.GetResponse(*response);
        return result;
    }

    WebServiceStandIn server;
};

TEST_F(HttpTest, SendsHeadersInMapOrderAndBodyInAnsiCodePage)
{
    // 54 ASCII characters and three that the code page treats differently:
    // é and € have bytes of their own, Ω has none.
    const std::u16string text = u"{\"url\": \"" + std::u16string(42, u'a') + u"\"} é€Ω";
    CUBuffer response;
    ASSERT_EQ(post(url("/blockurl.php"), text, &response), kdwin::S_OK);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto &r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/blockurl.php");
    EXPECT_EQ(r.version, "HTTP/1.0");
    const int type = indexOfHeader(r, "Content-Type: ");
    const int length = indexOfHeader(r, "Content-Length: ");
    // Both must be found before the lines below use them as indexes; a -1 would read outside
    // headerLines.
    ASSERT_GE(type, 0);
    ASSERT_GE(length, 0);
    EXPECT_LT(type, length);
    EXPECT_EQ(r.headerLines[type], "Content-Type: text/plain");
    EXPECT_EQ(r.headerLines[length], "Content-Length: 57");
    EXPECT_FALSE(r.hasHeader("Accept"));
    EXPECT_FALSE(r.hasHeader("Expect"));
    EXPECT_EQ(r.body.size(), 57u);
    // From offset 54 on: é is 0xE9, € is 0x80, and Ω, which has no byte in the code page, becomes
    // a question mark. The explicit length 3 makes the expected string exactly these bytes.
    EXPECT_EQ(r.body.substr(54), std::string("\xE9\x80?", 3));
    EXPECT_EQ(bytesOf(response), "OK");
}

TEST_F(HttpTest, RequestHeaderTextAndCaseInsensitiveReplacement)
{
    CHttp http;
    http.SetRequestHeader(u"Content-Length", u"12");
    http.SetRequestHeader(u"Content-Type", u"text/plain");
    // Differs from the first name in case only, so it must replace the value 12 with 57 and not
    // add a third line.
    http.SetRequestHeader(u"content-length", u"57");
    std::u16string text;
    http.BuildRequestHeaders(text);
    // The name keeps the spelling of its first use while the value is the last one set. The order
    // is neither alphabetical nor that of first use: Content-Type comes first although
    // Content-Length was set before it.
    EXPECT_EQ(text, u"Content-Type: text/plain\r\nContent-Length: 57\r\n");
}

TEST_F(HttpTest, WithoutContentTypeNoneIsSent)
{
    CXRHttp http;
    http.SetUrl(url("/blockurl.php").c_str());
    http.SetBody(u"x");
    // The length header is expected even though the test sets no header itself: the client derives
    // it from the one-byte body.
    ASSERT_EQ(http.Execute(), kdwin::S_OK);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].hasHeader("Content-Type"));
    EXPECT_EQ(requests[0].header("Content-Length"), "1");
}

// ParseHeaders() is called on the class with a raw block, so these cases need neither a server nor
// a request. The status line has no colon-separated value and ends up as a name with an empty
// value.
TEST(HttpParseHeaders, RawBlocks)
{
    struct Case
    {
        const char16_t *block;
        std::vector<std::pair<std::u16string, std::u16string>> expected;
    };
    const Case cases[] = {
        {u"HTTP/1.0 200 OK\r\nContent-Length: 12\r\n\r\n",
         {{u"HTTP/1.0 200 OK", u""}, {u"Content-Length", u"12"}}},
        // A value written without the blank is read whole.
        {u"Location:http://x/\r\n", {{u"Location", u"http://x/"}}},
        // Empty values: the whole line is the name. Nothing is read past a line's end.
        {u"Name:\r\nOther: 1\r\n", {{u"Name:", u""}, {u"Other", u"1"}}},
        {u"Name: \r\n", {{u"Name: ", u""}}},
        {u"X:", {{u"X:", u""}}},
        {u"A: 1\nB: 2\rc: 3", {{u"A", u"1"}, {u"B", u"2"}, {u"c", u"3"}}},
        // The later of two equal names wins, with the first spelling kept.
        {u"Set: 1\r\nSET: 2\r\n", {{u"Set", u"2"}}},
        {u"", {}},
    };
    for (const Case &c : cases) {
        const CUBuffer raw(c.block); // UTF-16 with its NUL, as HttpQueryInfoW gives it
        CHttp::HeaderMap map;
        CHttp::ParseHeaders(raw, map);
        // The size check catches extra entries and the lookups below catch missing ones; together
        // they prove the map equals the expected list.
        ASSERT_EQ(map.size(), c.expected.size())
            << QString::fromStdU16String(c.block).toStdString();
        for (const auto &entry : c.expected) {
            const auto it = map.find(entry.first);
            ASSERT_NE(it, map.end());
            // Lookup ignores case, so finding the entry does not prove its spelling. For the
            // Set/SET case a key stored as SET would be found as well; this comparison rejects it.
            EXPECT_EQ(it->first, entry.first);
            EXPECT_EQ(it->second, entry.second);
        }
    }

    // A block cut inside its last unit and without a NUL stops at its end.
    CUBuffer odd;
    // Nine bytes: four little-endian units spelling "A: 7", then half a unit. The parser must work
    // from the byte count, since there is no NUL to stop at, and must drop the lone byte instead
    // of joining it with memory behind the buffer.
    const char bytes[] = {'A', 0, ':', 0, ' ', 0, '7', 0, 'x'};
    odd.Append(bytes, sizeof bytes);
    CHttp::HeaderMap map;
    CHttp::ParseHeaders(odd, map);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->second, u"7");
}

TEST_F(HttpTest, RedirectToSecondServerRepeatsVerbAndBody)
{
    WebServiceStandIn second;
    ASSERT_TRUE(second.start());
    // A script() answer is used up by one request. Here it covers the first request, and the
    // second server then gives its usual answer for that path.
    server.script(ScriptedResponse::redirect(second.baseUrl() + "/api/check_changelog"));
    const std::u16string body
        = u"{\"src\": \"8.0.0.8\", \"dest\": \"8.1.0.0\", \"brand\": \"SARVOLT-FRA\"}";
    CUBuffer response;
    ASSERT_EQ(post(url("/moved"), body, &response), kdwin::S_OK);

    const auto first = server.requests();
    const auto followed = second.requests();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(followed.size(), 1u);
    EXPECT_EQ(followed[0].method, "POST");
    EXPECT_EQ(followed[0].path, "/api/check_changelog");
    // Compared with what the first server received, not with the source text, so the check is that
    // both requests carried identical bytes.
    EXPECT_EQ(followed[0].body, first[0].body);
    EXPECT_EQ(followed[0].header("Content-Type"), "text/plain");
    // The caller gets the body of the final answer, not that of the redirect.
    EXPECT_EQ(bytesOf(response), "{\"message\": true}");
}

TEST_F(HttpTest, EndlessRedirectsStopAtTheLimit)
{
    struct Case
    {
        const char *name;
        std::string location;
    };
    // A relative Location cannot be split, so the same address is asked again.
    const Case cases[] = {{"self", server.baseUrl() + "/loop"}, {"relative", "/loop"}};
    for (const Case &c : cases) {
        // The log must be emptied between cases, or the second count would include the requests of
        // the first.
        server.clearRequests();
        // scriptAlways() is needed here because a one-time answer would be followed by an ordinary
        // one and the loop would end before the limit.
        server.scriptAlways(ScriptedResponse::redirect(c.location));
        EXPECT_EQ(post(url("/loop"), u"x"), hr(0x80072F7C)) << c.name; // ERROR_HTTP_REDIRECT_FAILED
        // The original request plus MaxRedirects followed ones. The redirect answer to the last of
        // them is what makes the call fail.
        EXPECT_EQ(server.requestCount(), size_t(CHttp::MaxRedirects + 1)) << c.name;
    }
}

TEST_F(HttpTest, BodiesOfEveryShape)
{
    // Big enough to need several reads. The repeating alphabet makes most lost, doubled or swapped
    // pieces visible as a break in the sequence, which a body of one repeated letter would hide.
    std::string large(400000, '\0');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>('a' + i % 26);

    struct Case
    {
        const char *name;
        ScriptedResponse response;
        std::string expected;
    };
    std::vector<Case> cases;
    {
        ScriptedResponse r = ScriptedResponse::json(large);
        // Without a length the end of the connection marks the end of the body, so the client has
        // to grow its buffer as data comes in.
        r.omitContentLength = true;
        cases.push_back({"no length, three chunks", r, large});
    }
    {
        ScriptedResponse r = ScriptedResponse::json("0123456789");
        // The connection ends after 10 of the 100 announced bytes. The client keeps those 10 and
        // still reports success, so a caller cannot tell from the result that the body was cut
        // short.
        r.announcedLength = 100;
        cases.push_back({"shorter than announced", r, "0123456789"});
    }
    {
        ScriptedResponse r = ScriptedResponse::json("0123456789");
        // The announced length is the upper bound: 4 of the 10 bytes are kept and the rest is
        // ignored.
        r.announcedLength = 4;
        cases.push_back({"longer than announced", r, "0123"});
    }
    // An HTTP error status is not a failure of Execute(). The body is delivered as usual and the
    // result is S_OK, so callers who care about the status need to look at it separately.
    cases.push_back({"not found", ScriptedResponse::text(404, "<p>absent</p>"), "<p>absent</p>"});
    cases.push_back({"server error", ScriptedResponse::text(500, "oops"), "oops"});
    {
        ScriptedResponse r = ScriptedResponse::json("abc");
        r.announcedLength = 0;
        cases.push_back({"zero length", r, ""});
    }
    {
        // More than the client keeps: treated as a length that cannot be held.
        ScriptedResponse r = ScriptedResponse::json("abc");
        // Widened to 64 bits before the addition, so that one past the limit is computed without
        // depending on the width of the constant.
        r.announcedLength = int64_t(CHttp::MaxBodySize) + 1;
        cases.push_back({"announced too long", r, ""});
    }
    {
        ScriptedResponse r;
        // With no length to refuse up front, the limit has to act while reading. Once it is passed
        // the whole body is dropped, not cut to the first part.
        r.endlessBytes = 40u * 1024 * 1024;
        cases.push_back({"endless without length", r, ""});
    }
    for (const Case &c : cases) {
        server.script(c.response);
        CUBuffer response;
        EXPECT_EQ(post(url("/api/check_changelog"), u"{}", &response), kdwin::S_OK) << c.name;
        EXPECT_EQ(response.GetSize(), c.expected.size()) << c.name;
        // EXPECT_TRUE on the comparison keeps a mismatch in the 400000-byte case from printing
        // both bodies; the case name is enough.
        EXPECT_TRUE(bytesOf(response) == c.expected) << c.name;
    }
}

TEST_F(HttpTest, EmptyPostBodyIsRefusedWithoutNetwork)
{
    CXRHttp http;
    http.SetUrl(url("/blockurl.php").c_str());
    http.SetVerb(u"POST");
    http.SetBody(u"");
    // The argument check comes before any connection, which the request count of 0 confirms.
    // Contrast this with a network failure, which gives a different code and may be retried.
    EXPECT_EQ(http.Execute(), kdwin::E_INVALIDARG);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpTest, RetriesNetworkTroubleWithDoublingWaits)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<InternetCall, kdwin::DWORD>> faults;
        kdwin::HRESULT result;
        std::vector<kdwin::DWORD> waits;
        size_t requests;
    };
    const auto send = InternetCall::SendRequest;
    // Five attempts at most, with waits of 2, 4, 8 and 16 s between them. Four faults leave the
    // fifth attempt to succeed; a fifth fault returns the error without another wait. Unresolved
    // names (12007) and time-outs (12002) are retried, a refused connection (12029) is not.
    // Failures before sending become a plain E_FAIL, and their own error code is not passed on.
    const Case cases[] = {
        {"four unresolved, then an answer",
         {{send, 12007}, {send, 12007}, {send, 12007}, {send, 12007}},
         kdwin::S_OK,
         {2000, 4000, 8000, 16000},
         1},
        {"five unresolved",
         {{send, 12007}, {send, 12007}, {send, 12007}, {send, 12007}, {send, 12007}},
         hr(0x80072EE7),
         {2000, 4000, 8000, 16000},
         0},
        {"one time-out", {{send, 12002}}, kdwin::S_OK, {2000}, 1},
        {"cannot connect: no retry", {{send, 12029}}, hr(0x80072EFD), {}, 0},
        {"session refused", {{InternetCall::Open, 5}}, kdwin::E_FAIL, {}, 0},
        {"connection refused", {{InternetCall::Connect, 87}}, kdwin::E_FAIL, {}, 0},
        {"request refused", {{InternetCall::OpenRequest, 8}}, kdwin::E_FAIL, {}, 0},
    };
    for (const Case &c : cases) {
        server.clearRequests();
        for (const auto &fault : c.faults)
            kdwin::testing::queueInternetFault(fault.first, fault.second);
        // Created inside the loop so that the list of waits starts empty for each case.
        kdtest::SleepRecorder sleeps;
        EXPECT_EQ(post(url("/blockurl.php"), u"x"), c.result) << c.name;
        EXPECT_EQ(sleeps.sleeps, c.waits) << c.name;
        EXPECT_EQ(server.requestCount(), c.requests) << c.name;
        // Drops faults a case did not use up, for instance when the client gave up early, so that
        // they cannot disturb the next case.
        kdwin::testing::clearInternetFaults();
    }
}

TEST_F(HttpTest, TransportFailuresMapToWinInetErrors)
{
    WebServiceStandIn closed;
    ASSERT_TRUE(closed.start());
    // Starting and then stopping a server yields a port that was just free on this machine, which
    // makes a refused connection far more likely than a fixed number would.
    const std::string refusedUrl = closed.baseUrl() + "/x";
    closed.stop(); // nothing listens there any more

    ScriptedResponse hangUp;
    hangUp.closeWithoutAnswer = true;
    server.script(hangUp);

    kdtest::SleepRecorder sleeps;
    EXPECT_EQ(post(wide(refusedUrl), u"x"), hr(0x80072EFD));                 // 12029
    EXPECT_EQ(post(url("/x"), u"x"), hr(0x80072F78));                        // 12152
    // The top-level name "invalid" is reserved and does not resolve, so this failure comes from a
    // real lookup, not from a queued fault.
    EXPECT_EQ(post(u"http://tutelio-test.invalid/x", u"x"), hr(0x80072EE7)); // 12007
    // One recorder spans all three posts. The four waits belong to the unresolved name alone; the
    // refused connection and the hang-up add none, which shows that neither is retried.
    EXPECT_EQ(sleeps.sleeps, (std::vector<kdwin::DWORD>{2000, 4000, 8000, 16000}));
    // A URL that cannot be split leaves no host to connect to.
    EXPECT_EQ(post(u"not a url", u"x"), kdwin::E_FAIL);
}

TEST_F(HttpTest, ReceiveTimeOutIsRetried)
{
    // Must be well below the 3000 ms delay set below, so that the first attempt times out before
    // the slow answer arrives.
    kdwin::testing::setInternetTimeoutOverride(300);
    ScriptedResponse slow = ScriptedResponse::json("{\"message\": false}");
    slow.delayMs = 3000;
    server.script(slow);
    kdtest::SleepRecorder sleeps;
    CUBuffer response;
    EXPECT_EQ(post(url("/api/check_changelog"), u"{}", &response), kdwin::S_OK);
    EXPECT_EQ(sleeps.sleeps, std::vector<kdwin::DWORD>{2000});
    EXPECT_EQ(bytesOf(response), "{\"message\": true}");
}

TEST(HttpCrackUrl, SplitsOrKeepsWhatItHad)
{
    CHttp http;
    // The host keeps its capitals. Escapes are decoded in path and query alike: %20 to a blank,
    // %C3%A9 as UTF-8 to é, %41 to A. The query stays attached to the path.
    ASSERT_EQ(http.CrackUrl(u"https://Host.example:8443/a%20b/%C3%A9?q=1&r=%41"), kdwin::S_OK);
    EXPECT_EQ(http.GetHost(), u"Host.example");
    EXPECT_EQ(http.GetPath(), u"/a b/é?q=1&r=A");
    EXPECT_EQ(http.GetPort(), 8443);
    EXPECT_EQ(http.GetScheme(), kdwin::INTERNET_SCHEME_HTTPS);

    // User name, password and brackets must not end up in the host. With no port given, the scheme
    // supplies 80, and a missing path stays empty instead of becoming a slash.
    ASSERT_EQ(http.CrackUrl(u"http://user:pw@[::1]"), kdwin::S_OK);
    EXPECT_EQ(http.GetHost(), u"::1");
    EXPECT_EQ(http.GetPath(), u"");
    EXPECT_EQ(http.GetPort(), 80);
    EXPECT_EQ(http.GetScheme(), kdwin::INTERNET_SCHEME_HTTP);

    const std::u16string tooLong = u"http://other.example/" + std::u16string(300, u'p');
    // In turn: a scheme other than http and https, a port above 65535, no double slash, no scheme,
    // and a path of 301 characters. The last pointer refers to tooLong, which therefore has to
    // outlive the array.
    const char16_t *refused[] = {u"ftp://other.example/", u"http://other.example:99999/",
                                 u"http:other", u"/relative", tooLong.c_str()};
    for (const char16_t *url : refused) {
        EXPECT_LT(http.CrackUrl(url), 0);
        // Still the host of the last URL that was accepted. A refused URL must leave the earlier
        // parts intact, so the result has to be checked before they are used.
        EXPECT_EQ(http.GetHost(), u"::1");
        EXPECT_EQ(http.GetPath(), u"");
    }
}

TEST(HttpCrackUrl, PointsIntoTheTextWhenGivenNoBuffer)
{
    const char16_t *url = u"https://h.example/p?q";
    kdwin::URL_COMPONENTSW parts;
    // A non-zero length together with a null pointer asks for a pointer into the URL itself
    // instead of a copy. The value 1 is only a flag; the call replaces it with the real length.
    parts.dwHostNameLength = 1;
    parts.dwUrlPathLength = 1;
    parts.dwExtraInfoLength = 1;
    ASSERT_TRUE(kdwin::InternetCrackUrlW(url, 0, 0, &parts));
    EXPECT_EQ(parts.lpszHostName, url + 8);
    EXPECT_EQ(std::u16string(parts.lpszHostName, parts.dwHostNameLength), u"h.example");
    EXPECT_EQ(std::u16string(parts.lpszUrlPath, parts.dwUrlPathLength), u"/p");
    EXPECT_EQ(std::u16string(parts.lpszExtraInfo, parts.dwExtraInfoLength), u"?q");
    EXPECT_EQ(parts.nPort, 443);
}

TEST_F(HttpTest, DecodedPathIsEscapedOnTheWire)
{
    // %0D%0A decodes to CR LF: it must not end the request line.
    server.script(ScriptedResponse::json("{}"));
    ASSERT_EQ(post(url("/a%20b%0D%0AX-Injected:%201"), u"x"), kdwin::S_OK);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The path is decoded when the URL is split and escaped again when the request is written. The
    // blank and the line break come back as escapes, while the colon may stand as it is, so the
    // target matches the input exactly.
    EXPECT_EQ(requests[0].target, "/a%20b%0D%0AX-Injected:%201");
    EXPECT_FALSE(requests[0].hasHeader("X-Injected"));
}

TEST(HttpHandles, OwnerClosesOnceAndAttachMoves)
{
    kdwin::HINTERNET session
        = kdwin::InternetOpenW(u"", kdwin::INTERNET_OPEN_TYPE_PRECONFIG, u"", nullptr, 0);
    ASSERT_NE(session, nullptr);
    CInternetHandle a(session);
    CInternetHandle b;
    // Ownership moves: a is left empty, so when both objects go out of scope the session is not
    // closed through a as well.
    b.Attach(a);
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(b.Get(), session);
    b.Close();
    // The raw value is kept in session so that a second close can be tried. Its failure proves
    // that b.Close() really released the handle; the error must be read before another call can
    // overwrite it.
    EXPECT_FALSE(kdwin::InternetCloseHandle(session)); // already closed
    EXPECT_EQ(kdwin::GetLastError(), kdwin::ERROR_INVALID_HANDLE);
}

} // namespace

namespace {

TEST(WebServiceSettings, BaseUrlAndConstantsComeFromTheSettingsFile)
{
    {
        // No settings file is written under this root, so the built-in defaults apply. The inner
        // scope ends this root before the second one is set up.
        kdtest::ScopedRoot root;
        EXPECT_EQ(KD::webServiceBaseUrl(), QStringLiteral("https://services.tutelio.example"));
        EXPECT_EQ(KD::validationTimeoutMs(), 15000);
    }
    kdtest::ScopedRoot root;
    QFile file(root.path() + QStringLiteral("/settings.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[WebService]\nBaseUrl=http://127.0.0.1:8080/\nCheckModulus=89\nCheckOffset=7\n");
    // Closing flushes the buffered text to disk; the settings are read from the file afterwards.
    file.close();
    // The base ends in a slash and the path begins with one, yet the joined address has a single
    // slash between them.
    EXPECT_EQ(KD::webServiceUrl(QStringLiteral("/blockurl.php")),
              QStringLiteral("http://127.0.0.1:8080/blockurl.php"));
    EXPECT_EQ(KD::checkModulus(), 89);
    EXPECT_EQ(KD::checkOffset(), 7);
}

} // namespace
