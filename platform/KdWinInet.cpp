/*
 * Gives WinINet-style HTTP calls on top of libcurl, plus a URL splitter that shares only their
 * error reporting. Handles are built in order, session, connection, request, and each child starts
 * as a copy of its parent, so settings flow downwards only at the moment of creation.
 * HttpSendRequestW runs the whole transfer before it returns and keeps head and body in the
 * request; HttpQueryInfoW and InternetReadFile then serve that stored answer without touching the
 * network. The set of open handles, the queued test faults and the test overrides are shared by
 * all threads under one mutex.
 */
#include "KdWinInet.h"

#include "KdPlatform.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <curl/curl.h>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace kdwin {

enum class HandleKind { Session, Connection, Request };

// One type serves all three handle kinds, which lets a connection be made by copying its session
// and a request by copying its connection. The copies are independent: closing a parent or
// changing its time-outs later does not reach the children. Fields of a later stage simply keep
// their defaults in an earlier one.
struct InternetObject
{
    HandleKind kind = HandleKind::Session;
    bool direct = false; // INTERNET_OPEN_TYPE_DIRECT: no proxy from the environment
    std::string agent;
    // Time-outs are in milliseconds.
    DWORD connectTimeout = 60000;
    DWORD sendTimeout = 30000;
    DWORD receiveTimeout = 30000;

    // connection and request
    std::u16string host;
    INTERNET_PORT port = INTERNET_INVALID_PORT_NUMBER;

    // request
    std::string verb;
    std::string target; // request target, already escaped for the wire
    bool http10 = false;
    bool secure = false;
    std::vector<std::pair<std::string, std::string>> headers;

    // response of the last send
    bool responded = false;
    std::u16string rawHeaders;
    std::string body;
    // Stays between 0 and body.size(), so the subtraction in InternetReadFile cannot wrap. It goes
    // back to 0 with each new send.
    size_t readPosition = 0;
    DWORD endError = 0; // what a read past the kept bytes reports; 0 is a clean end
};

namespace {

// Not recursive: takeFault, registerHandle and lookup lock it themselves, so calling one of them
// with the mutex held would deadlock.
std::mutex g_mutex;
std::set<InternetObject *> g_handles;                         // guarded by g_mutex
std::deque<std::pair<testing::InternetCall, DWORD>> g_faults; // guarded by g_mutex
DWORD g_timeoutOverride = 0;                                  // guarded by g_mutex
std::string g_caFile;                                         // guarded by g_mutex

// Removes the oldest queued fault for this call and passes its error out; faults for other calls
// stay where they are. With Connect, SendRequest, SendRequest queued, a send takes the second
// entry and the next send the third. Without a match, error is not written.
bool takeFault(testing::InternetCall call, DWORD &error)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto it = g_faults.begin(); it != g_faults.end(); ++it) {
        if (it->first == call) {
            error = it->second;
            g_faults.erase(it);
            return true;
        }
    }
    return false;
}

// The object's address is the handle. Ownership passes from the unique_ptr to the handle, and
// InternetCloseHandle is what deletes it.
HINTERNET registerHandle(std::unique_ptr<InternetObject> object)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    InternetObject *raw = object.release();
    g_handles.insert(raw);
    return raw;
}

// The handle when it is open and of the expected kind; else null with the
// matching last error.
InternetObject *lookup(HINTERNET handle, HandleKind kind)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Membership is tested before the pointer is followed, so a closed or made-up handle is
    // rejected without reading its memory.
    if (!handle || g_handles.count(handle) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (handle->kind != kind) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    return handle;
}

// A null text becomes an empty one, which lets callers pass optional arguments straight in.
std::string toUtf8(const char16_t *text)
{
    return text ? QString::fromUtf16(text).toStdString() : std::string();
}

std::string toUtf8(const std::u16string &text)
{
    return QString::fromStdU16String(text).toStdString();
}

// A character allowed in an HTTP token, the grammar for methods and header names: visible ASCII
// without separators. The colon is among the separators, so a name cannot run into its value.
bool isTokenChar(unsigned char c)
{
    static const char separators[] = "()<>@,;:\\\"/[]?={} \t";
    if (c <= 0x20 || c >= 0x7F)
        return false;
    for (const char *s = separators; *s; ++s) {
        if (c == static_cast<unsigned char>(*s))
            return false;
    }
    return true;
}

// An empty text is no token, so a header line such as ": value" is refused.
bool isToken(const std::string &text)
{
    if (text.empty())
        return false;
    for (unsigned char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

// Characters that must not reach the request line as they are: controls,
// blanks and bytes outside ASCII are escaped, so a decoded path can never end
// the request line or smuggle a header.
std::string escapeTarget(const std::string &path)
{
    static const char hex[] = "0123456789ABCDEF";
    // The percent sign is absent on purpose of the result: a path that is already escaped passes
    // unchanged. "/a b" becomes "/a%20b", and "/a%20b" stays "/a%20b" instead of turning into
    // "/a%2520b". The question mark is absent too, so a query keeps its meaning.
    static const std::string unsafe = "\"<>\\^`{|}";
    std::string out;
    // A request target starts with a slash; an empty path becomes "/".
    if (path.empty() || path[0] != '/')
        out += '/';
    for (unsigned char c : path) {
        if (c <= 0x20 || c >= 0x7F || unsafe.find(static_cast<char>(c)) != std::string::npos) {
            out += '%';
            // High half first, then low half: byte 0xC3 gives C (12) and 3, written as %C3.
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A host reaches libcurl inside a URL: only name and address characters may
// pass, so that no host can add a user, a port or a path of its own.
bool isSafeHost(const std::string &host)
{
    if (host.empty())
        return false;
    for (unsigned char c : host) {
        // The colon is allowed for IPv6 literals. HttpSendRequestW puts a host containing one in
        // brackets, so the colon is not read as the start of a port. Brackets and characters
        // outside ASCII are refused.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                        || c == '-' || c == '.' || c == '_' || c == ':';
        if (!ok)
            return false;
    }
    return true;
}

// Turns a libcurl result into the WinINet error a caller expects. verifyResult matters only when
// the peer's certificate was refused. CURLE_OK has no case and lands in the default, so the result
// has meaning only for a failed transfer.
DWORD mapCurlError(CURLcode code, long verifyResult)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return ERROR_INTERNET_TIMEOUT;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
        return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_URL_MALFORMAT:
        return ERROR_INTERNET_INVALID_URL;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
        return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    // These can also end a transfer whose head is complete; the error then waits in endError until
    // the kept bytes have been read. A time-out found by onProgress arrives as
    // CURLE_ABORTED_BY_CALLBACK too, but HttpSendRequestW checks timedOut first.
    case CURLE_PARTIAL_FILE:
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
        return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_USE_SSL_FAILED:
        return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_PEER_FAILED_VERIFICATION:
        // The name is checked by OpenSSL (host 62, address 64) or, after it
        // accepted the chain, by libcurl itself, which then reports 1.
        if (verifyResult <= 1 || verifyResult == 62 || verifyResult == 64)
            return ERROR_INTERNET_SEC_CERT_CN_INVALID;
        // unable to get issuer (2, 20), self-signed (18, 19), untrusted (21, 27)
        if (verifyResult == 2 || verifyResult == 18 || verifyResult == 19 || verifyResult == 20
            || verifyResult == 21 || verifyResult == 27)
            return ERROR_INTERNET_INVALID_CA;
        // Other verification failures, for example an expired certificate (10), get the general
        // certificate error.
        return ERROR_INTERNET_SEC_CERT_ERRORS;
    case CURLE_OUT_OF_MEMORY:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

// What one transfer collects while libcurl runs it.
struct Transfer
{
    // onProgress needs the handle to ask whether the connection stands.
    CURL *easy = nullptr;
    bool secure = false;
    DWORD sendTimeout = 0;
    DWORD receiveTimeout = 0;
    std::chrono::steady_clock::time_point lastActivity;
    // No real count is negative, so the first progress call differs from -1 and starts the idle
    // clock.
    curl_off_t lastDown = -1;
    curl_off_t lastUp = -1;
    bool timedOut = false;

    std::string headerBlock; // the lines of the latest response head
    bool headComplete = false;
    std::string body;
    bool cut = false;
};

// libcurl calls this once per complete header line, line end included. The stored block therefore
// holds the status line, the fields and the closing blank line, in the CRLF form HttpQueryInfoW
// hands out. Returning n tells libcurl that the line was accepted.
size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    const std::string line(data, n);
    t->lastActivity = std::chrono::steady_clock::now();
    if (line.compare(0, 5, "HTTP/") == 0) {
        // An interim answer (100 Continue) is followed by the real one.
        t->headerBlock.clear();
        // The blank line of the interim answer had already set this. Without the reset, a
        // connection lost before the real head ended would pass for a usable response.
        t->headComplete = false;
    }
    if (line == "\r\n" || line == "\n")
        t->headComplete = true;
    t->headerBlock += line;
    return n;
}

// Collects the body up to kMaxKeptBody. Returning fewer bytes than given makes libcurl stop with
// CURLE_WRITE_ERROR, which readers see as an aborted connection once they have used up the kept
// part.
size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    t->lastActivity = std::chrono::steady_clock::now();
    // The body never grows past the limit, so this cannot go below zero. With 10 bytes of room and
    // a block of 16, the first 10 are kept and the transfer ends.
    const uint64_t room = kMaxKeptBody - t->body.size();
    if (n > room) {
        t->body.append(data, static_cast<size_t>(room));
        t->cut = true;
        return 0; // ends the transfer
    }
    t->body.append(data, n);
    return n;
}

// Idle check, called by libcurl regularly even when nothing moves. It measures the time since the
// last progress, not the whole transfer, so a slow but steady download is not cut off. A result
// other than 0 aborts the transfer.
int onProgress(void *user, curl_off_t, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow)
{
    auto *t = static_cast<Transfer *>(user);
    const auto now = std::chrono::steady_clock::now();
    if (downNow != t->lastDown || upNow != t->lastUp) {
        t->lastDown = downNow;
        t->lastUp = upNow;
        t->lastActivity = now;
        return 0;
    }
    // Until the connection stands, the connect time-out applies (libcurl's own).
    curl_off_t connected = 0;
    // libcurl reports 0 here until the stage is reached. For https the end of the TLS handshake
    // counts, not the TCP connection, so a slow handshake is not charged to the send or receive
    // limit.
    curl_easy_getinfo(t->easy, t->secure ? CURLINFO_APPCONNECT_TIME_T : CURLINFO_CONNECT_TIME_T,
                      &connected);
    if (connected == 0) {
        t->lastActivity = now;
        return 0;
    }
    // While part of a known upload is still to go, the send limit applies; afterwards the server's
    // silence counts against the receive limit. With 400 of 1000 bytes sent it is sendTimeout, at
    // 1000 of 1000 receiveTimeout. A limit of 0 switches the check off.
    const DWORD limit = (upTotal > 0 && upNow < upTotal) ? t->sendTimeout : t->receiveTimeout;
    if (limit > 0 && now - t->lastActivity > std::chrono::milliseconds(limit)) {
        t->timedOut = true;
        return 1;
    }
    return 0;
}

// Global set-up must happen once, before libcurl is used. InternetOpenW is the place for it
// because a request can only come from a session.
void ensureCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Sets the last error and gives the false result in one expression, so a failing path can be a
// single return.
bool fail(DWORD error)
{
    SetLastError(error);
    return false;
}

bool equalsNoCase(const std::string &a, const char *b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i]))
            != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    // Both texts must end together; otherwise "Accept" would match "Accept-Language".
    return i == a.size() && b[i] == 0;
}

} // namespace

// Creates the root of a handle chain. A queued fault is used up before anything else happens. The
// agent, the proxy choice and the time-outs set here are inherited by connections opened from the
// session.
HINTERNET InternetOpenW(const char16_t *agent, DWORD accessType, const char16_t *, const char16_t *,
                        DWORD)
{
    DWORD error = 0;
    if (takeFault(testing::InternetCall::Open, error)) {
        SetLastError(error);
        return nullptr;
    }
    ensureCurl();
    auto session = std::make_unique<InternetObject>();
    session->kind = HandleKind::Session;
    session->direct = accessType == INTERNET_OPEN_TYPE_DIRECT;
    session->agent = toUtf8(agent);
    // The agent text is sent as a header line: nothing may end that line.
    if (session->agent.find_first_of("\r\n") != std::string::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // A test override replaces all three defaults; 0 means that there is none.
        if (g_timeoutOverride) {
            session->connectTimeout = session->sendTimeout = session->receiveTimeout
                = g_timeoutOverride;
        }
    }
    SetLastError(0);
    return registerHandle(std::move(session));
}

// Takes a handle of any kind, unlike the calls that go through lookup. The new value affects this
// object and children created from it later, not those that already exist.
BOOL InternetSetOptionW(HINTERNET handle, DWORD option, void *buffer, DWORD bufferLength)
{
    InternetObject *object = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (handle && g_handles.count(handle))
            object = handle;
    }
    if (!object)
        return fail(ERROR_INVALID_HANDLE);
    if (option != INTERNET_OPTION_CONNECT_TIMEOUT && option != INTERNET_OPTION_SEND_TIMEOUT
        && option != INTERNET_OPTION_RECEIVE_TIMEOUT)
        return fail(ERROR_INTERNET_INVALID_OPTION);
    if (!buffer || bufferLength < sizeof(DWORD))
        return fail(ERROR_INSUFFICIENT_BUFFER);
    DWORD value = *static_cast<const DWORD *>(buffer);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The override also beats an explicit setting, so code that configures its own time-outs
        // still runs with the test's value.
        if (g_timeoutOverride)
            value = g_timeoutOverride;
    }
    if (option == INTERNET_OPTION_CONNECT_TIMEOUT)
        object->connectTimeout = value;
    else if (option == INTERNET_OPTION_SEND_TIMEOUT)
        object->sendTimeout = value;
    else
        object->receiveTimeout = value;
    SetLastError(0);
    return TRUE;
}

// Makes no network contact; it only records host and port, and a bad host name shows up when a
// request is sent. The handle is checked before the fault queue, so a call with a wrong handle
// does not use up a fault.
HINTERNET InternetConnectW(HINTERNET sessionHandle, const char16_t *serverName, INTERNET_PORT port,
                           const char16_t *, const char16_t *, DWORD service, DWORD, DWORD_PTR)
{
    InternetObject *session = lookup(sessionHandle, HandleKind::Session);
    if (!session)
        return nullptr;
    DWORD error = 0;
    if (takeFault(testing::InternetCall::Connect, error)) {
        SetLastError(error);
        return nullptr;
    }
    if (service != INTERNET_SERVICE_HTTP || !serverName || !*serverName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto connection = std::make_unique<InternetObject>(*session);
    connection->kind = HandleKind::Connection;
    connection->host = serverName;
    connection->port = port;
    SetLastError(0);
    return registerHandle(std::move(connection));
}

// Prepares a request without sending it. A missing or empty verb means GET, a null version means
// HTTP/1.1, and the secure flag alone decides between http and https, whatever the port is.
HINTERNET HttpOpenRequestW(HINTERNET connectionHandle, const char16_t *verb,
                           const char16_t *objectName, const char16_t *version, const char16_t *,
                           const char16_t **, DWORD flags, DWORD_PTR)
{
    InternetObject *connection = lookup(connectionHandle, HandleKind::Connection);
    if (!connection)
        return nullptr;
    DWORD error = 0;
    if (takeFault(testing::InternetCall::OpenRequest, error)) {
        SetLastError(error);
        return nullptr;
    }
    auto request = std::make_unique<InternetObject>(*connection);
    request->kind = HandleKind::Request;
    request->verb = verb && *verb ? toUtf8(verb) : std::string("GET");
    // The verb goes onto the request line as it is; a blank or line break in it would change that
    // line.
    if (!isToken(request->verb)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    request->target = escapeTarget(toUtf8(objectName));
    request->http10 = toUtf8(version) == "HTTP/1.0";
    request->secure = (flags & INTERNET_FLAG_SECURE) != 0;
    SetLastError(0);
    return registerHandle(std::move(request));
}

// Adds the header lines in the text to the request, all or none: the whole text is parsed first,
// so a bad line leaves the list as it was. A length of -1 means the text ends at its null
// character.
BOOL HttpAddRequestHeadersW(HINTERNET requestHandle, const char16_t *headers, DWORD headersLength,
                            DWORD modifiers)
{
    InternetObject *request = lookup(requestHandle, HandleKind::Request);
    if (!request)
        return FALSE;
    if (!headers)
        return fail(ERROR_INVALID_PARAMETER);
    const std::u16string text = headersLength == static_cast<DWORD>(-1)
                                    ? std::u16string(headers)
                                    : std::u16string(headers, headersLength);
    const std::string all = toUtf8(text);
    std::vector<std::pair<std::string, std::string>> parsed;
    size_t start = 0;
    while (start <= all.size()) {
        // CR and LF each end a line. CRLF therefore produces an empty line in between, which is
        // skipped, and no stored value can contain a line break.
        size_t end = all.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = all.size();
        const std::string line = all.substr(start, end - start);
        // Steps past the separator. After the last line this is size + 1, which ends the loop.
        start = end + 1;
        if (line.empty())
            continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos || !isToken(line.substr(0, colon)))
            return fail(ERROR_INVALID_PARAMETER);
        size_t valueStart = colon + 1;
        while (valueStart < line.size() && (line[valueStart] == ' ' || line[valueStart] == '\t'))
            ++valueStart;
        parsed.emplace_back(line.substr(0, colon), line.substr(valueStart));
    }
    for (auto &header : parsed) {
        // Replacing removes every header of that name, in either case, before the new one is
        // added. An empty value then means removal only: "Accept:" drops Accept. Without the flag
        // the header is appended even if the name exists, and an empty value is kept.
        if (modifiers & HTTP_ADDREQ_FLAG_REPLACE) {
            auto &list = request->headers;
            for (auto it = list.begin(); it != list.end();) {
                it = equalsNoCase(it->first, header.first.c_str()) ? list.erase(it) : it + 1;
            }
            if (header.second.empty())
                continue;
        }
        request->headers.push_back(std::move(header));
    }
    SetLastError(0);
    return TRUE;
}

// Sends the request and waits for the whole answer. TRUE means that a complete response head
// arrived, whatever its HTTP status; trouble after that point is left for InternetReadFile to
// report.
BOOL HttpSendRequestW(HINTERNET requestHandle, const char16_t *headers, DWORD headersLength,
                      const void *optional, DWORD optionalLength)
{
    InternetObject *request = lookup(requestHandle, HandleKind::Request);
    if (!request)
        return FALSE;
    // Cleared before anything can fail, so a failed send never leaves the previous answer
    // readable.
    request->responded = false;
    request->rawHeaders.clear();
    request->body.clear();
    request->readPosition = 0;
    request->endError = 0;
    // Headers passed here join the request's own list and remain there for later sends.
    if (headers && headersLength != 0
        && !HttpAddRequestHeadersW(requestHandle, headers, headersLength, HTTP_ADDREQ_FLAG_ADD))
        return FALSE;
    DWORD error = 0;
    if (takeFault(testing::InternetCall::SendRequest, error))
        return fail(error);

    const std::string host = toUtf8(request->host);
    if (!isSafeHost(host))
        return fail(ERROR_INTERNET_INVALID_URL);
    INTERNET_PORT port = request->port;
    if (port == INTERNET_INVALID_PORT_NUMBER)
        port = request->secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
    const bool literalV6 = host.find(':') != std::string::npos;
    const std::string url = std::string(request->secure ? "https://" : "http://")
                            + (literalV6 ? "[" + host + "]" : host) + ":" + std::to_string(port)
                            + request->target;

    CURL *easy = curl_easy_init();
    if (!easy)
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    Transfer transfer;
    transfer.easy = easy;
    transfer.secure = request->secure;
    transfer.sendTimeout = request->sendTimeout;
    transfer.receiveTimeout = request->receiveTimeout;
    transfer.lastActivity = std::chrono::steady_clock::now();

    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its time-outs, which does not suit a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A redirect is handed to the caller as the answer, with its own status and headers.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                     request->http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request->connectTimeout));
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxKeptBody));
    std::string caFile;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Copied out under the lock, so the mutex is not held during the transfer.
        caFile = g_caFile;
    }
    if (!caFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
        // Clears the default certificate directory as well; otherwise authorities found there
        // would still be accepted beside the chosen file.
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    // Without this option libcurl looks for a proxy in environment variables such as http_proxy.
    if (request->direct)
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    if (!request->agent.empty())
        curl_easy_setopt(easy, CURLOPT_USERAGENT, request->agent.c_str());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);

    const bool hasBody = optional && optionalLength > 0;
    // With NOBODY libcurl does not wait for a body. Setting HEAD merely as a custom verb would
    // leave it waiting for the announced length.
    if (request->verb == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (request->verb == "GET" && !hasBody) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        // The explicit size lets the body contain zero bytes. libcurl does not copy the data given
        // as POSTFIELDS, so the caller's buffer must stay valid until the transfer ends, which it
        // does because the call blocks.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(hasBody ? optionalLength : 0));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, hasBody ? optional : "");
        // The POST options set up the upload; this changes only the verb on the request line, for
        // example to PUT or to a GET that carries a body.
        if (request->verb != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request->verb.c_str());
    }

    // Only the caller's headers go out: libcurl's own Accept, Expect and form
    // content type are switched off, as WinINet does not send them.
    struct curl_slist *list = nullptr;
    // The flags note which of libcurl's default headers the caller supplies, so that only the
    // others are suppressed below.
    bool hasAccept = false;
    bool hasContentType = false;
    for (const auto &header : request->headers) {
        hasAccept = hasAccept || equalsNoCase(header.first, "Accept");
        hasContentType = hasContentType || equalsNoCase(header.first, "Content-Type");
        // "Name;" is libcurl's form for a header with an empty value.
        const std::string line
            = header.second.empty() ? header.first + ";" : header.first + ": " + header.second;
        list = curl_slist_append(list, line.c_str());
    }
    if (!hasAccept)
        list = curl_slist_append(list, "Accept:");
    if (!hasContentType)
        list = curl_slist_append(list, "Content-Type:");
    list = curl_slist_append(list, "Expect:");
    // libcurl keeps the pointer, not a copy, so the list may be freed only after the transfer.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);

    const CURLcode code = curl_easy_perform(easy);
    long verifyResult = 0;
    // Must be read before the cleanup, which destroys the handle.
    curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
    curl_slist_free_all(list);
    curl_easy_cleanup(easy);

    const DWORD mapped
        = transfer.timedOut ? ERROR_INTERNET_TIMEOUT : mapCurlError(code, verifyResult);
    // Without a full head there is nothing to show, so the send itself fails. With one, the send
    // succeeds: if the server falls silent after 500 body bytes, the caller can still read those
    // 500 and then gets ERROR_INTERNET_TIMEOUT.
    if (code != CURLE_OK && !transfer.headComplete)
        return fail(mapped);

    request->responded = true;
    // Latin-1 maps each byte to one character, so header bytes outside ASCII survive without a
    // decoding error.
    request->rawHeaders = QString::fromLatin1(transfer.headerBlock.data(),
                                              static_cast<int>(transfer.headerBlock.size()))
                              .toStdU16String();
    request->body = std::move(transfer.body);
    // A server that closes before the announced length ends the body there.
    if (code == CURLE_OK || code == CURLE_PARTIAL_FILE)
        request->endError = 0;
    else
        request->endError = mapped;
    SetLastError(0);
    return TRUE;
}

// Copies the stored response head, the only information level supported. Lengths count bytes, not
// characters.
BOOL HttpQueryInfoW(HINTERNET requestHandle, DWORD infoLevel, void *buffer, DWORD *bufferLength,
                    DWORD *)
{
    InternetObject *request = lookup(requestHandle, HandleKind::Request);
    if (!request)
        return FALSE;
    if (!bufferLength)
        return fail(ERROR_INVALID_PARAMETER);
    if (infoLevel != HTTP_QUERY_RAW_HEADERS_CRLF)
        return fail(ERROR_HTTP_INVALID_QUERY_REQUEST);
    if (!request->responded)
        return fail(ERROR_HTTP_HEADER_NOT_FOUND);
    // The terminator is part of the required size but not of the length reported on success. A
    // head of 20 characters needs 42 bytes and reports 40.
    const uint64_t needed = (uint64_t(request->rawHeaders.size()) + 1) * 2;
    if (!buffer || *bufferLength < needed) {
        *bufferLength = static_cast<DWORD>(needed);
        return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    auto *out = static_cast<BYTE *>(buffer);
    // Written byte by byte, low byte first, so the buffer needs no alignment for 16-bit units. The
    // last round writes the terminator.
    for (size_t i = 0; i <= request->rawHeaders.size(); ++i) {
        const char16_t unit = i < request->rawHeaders.size() ? request->rawHeaders[i] : u'\0';
        out[2 * i] = static_cast<BYTE>(unit & 0xFF);
        out[2 * i + 1] = static_cast<BYTE>(unit >> 8);
    }
    *bufferLength = static_cast<DWORD>(needed - 2);
    SetLastError(0);
    return TRUE;
}

// Hands out the next part of the stored body. The end is TRUE with 0 bytes read: a body of 10 read
// in fours gives 4, 4, 2 and 0.
BOOL InternetReadFile(HINTERNET requestHandle, void *buffer, DWORD bytesToRead, DWORD *bytesRead)
{
    InternetObject *request = lookup(requestHandle, HandleKind::Request);
    if (!request)
        return FALSE;
    if (!bytesRead || (!buffer && bytesToRead > 0))
        return fail(ERROR_INVALID_PARAMETER);
    *bytesRead = 0;
    if (!request->responded)
        return fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    const size_t available = request->body.size() - request->readPosition;
    // The stored error appears only when the kept bytes are used up, and it repeats on further
    // reads because the position no longer moves. A request for 0 bytes does not trigger it.
    if (available == 0 && bytesToRead > 0 && request->endError != 0)
        return fail(request->endError);
    const size_t n = std::min<size_t>(available, bytesToRead);
    if (n > 0)
        std::memcpy(buffer, request->body.data() + request->readPosition, n);
    request->readPosition += n;
    *bytesRead = static_cast<DWORD>(n);
    SetLastError(0);
    return TRUE;
}

// Closes just this handle; connections and requests made from it stay open and need their own
// close.
BOOL InternetCloseHandle(HINTERNET handle)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Erasing decides who deletes: if two threads close the same handle, one finds it and the
        // other gets ERROR_INVALID_HANDLE.
        if (!handle || g_handles.erase(handle) == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    delete handle;
    SetLastError(0);
    return TRUE;
}

namespace {

// The value of a hex digit in either case, or -1 for another character, which decodeComponent uses
// as its test.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Escape sequences become bytes, read together with the text around them
// as UTF-8.
std::u16string decodeComponent(const std::u16string &text)
{
    const std::string utf8 = toUtf8(text);
    std::string bytes;
    for (size_t i = 0; i < utf8.size(); ++i) {
        // Both digits must be present and valid; otherwise the percent sign is kept as plain text,
        // as in "%zz" or a trailing "%4".
        if (utf8[i] == '%' && i + 2 < utf8.size() && hexValue(utf8[i + 1]) >= 0
            && hexValue(utf8[i + 2]) >= 0) {
            // "%C3%A9" gives the bytes 195 (12 * 16 + 3) and 169, which together form one UTF-8
            // character. Decoding runs once only: "%2541" becomes "%41", not "A".
            bytes += static_cast<char>(hexValue(utf8[i + 1]) * 16 + hexValue(utf8[i + 2]));
            i += 2;
        } else {
            bytes += utf8[i];
        }
    }
    return QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size())).toStdU16String();
}

// A range within the URL, counted in UTF-16 units. The local copy matches the caller's text unit
// for unit, so the same offsets serve both. The default, empty at 0, stands for an absent
// component.
struct Piece
{
    size_t start = 0;
    size_t length = 0;
};

// Hands one component to the caller as the structure asks: copied (decoded
// when asked) into its buffer, or pointed at inside the URL.
bool deliver(const char16_t *original, const std::u16string &url, const Piece &piece, bool decode,
             char16_t *&pointer, DWORD &length)
{
    // A null pointer with length 0 means that the caller does not want this component.
    if (length == 0 && !pointer)
        return true;
    // A null pointer with a nonzero length asks for a position inside the caller's own text. That
    // part is neither decoded nor null-terminated, so the length must be used with it, and it
    // lives only as long as the URL text.
    if (!pointer) {
        pointer = const_cast<char16_t *>(original) + piece.start;
        length = static_cast<DWORD>(piece.length);
        return true;
    }
    std::u16string value = url.substr(piece.start, piece.length);
    if (decode)
        value = decodeComponent(value);
    // The length is the buffer's capacity and must leave room for the terminator: "example.org"
    // has 11 characters and needs 12. The size is checked after decoding, which can shorten the
    // text.
    if (uint64_t(value.size()) + 1 > length) {
        length = static_cast<DWORD>(value.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    std::copy(value.begin(), value.end(), pointer);
    pointer[value.size()] = u'\0';
    length = static_cast<DWORD>(value.size());
    return true;
}

} // namespace

BOOL InternetCrackUrlW(const char16_t *urlText, DWORD urlLength, DWORD flags,
                       URL_COMPONENTSW *components)
{
    if (!urlText || !components || components->dwStructSize != sizeof(URL_COMPONENTSW))
        return fail(ERROR_INVALID_PARAMETER);
    // The pointing form hands out addresses inside the caller's text.
    const std::u16string url
        = urlLength == 0 ? std::u16string(urlText) : std::u16string(urlText, urlLength);
    const size_t colon = url.find(u':');
    if (colon == std::u16string::npos || colon == 0)
        return fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    std::string scheme = QString::fromStdU16String(url.substr(0, colon)).toLower().toStdString();
    INTERNET_SCHEME number = INTERNET_SCHEME_UNKNOWN;
    INTERNET_PORT defaultPort = 0;
    if (scheme == "http") {
        number = INTERNET_SCHEME_HTTP;
        defaultPort = INTERNET_DEFAULT_HTTP_PORT;
    } else if (scheme == "https") {
        number = INTERNET_SCHEME_HTTPS;
        defaultPort = INTERNET_DEFAULT_HTTPS_PORT;
    } else {
        return fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    }
    // A URL that ends right after the colon fails here too. Past this check, colon + 3 lies within
    // the text or at its end.
    if (url.compare(colon + 1, 2, u"//") != 0)
        return fail(ERROR_INTERNET_INVALID_URL);

    const size_t authorityStart = colon + 3;
    size_t authorityEnd = url.find_first_of(u"/?#", authorityStart);
    if (authorityEnd == std::u16string::npos)
        authorityEnd = url.size();
    Piece user, password, host;
    size_t hostStart = authorityStart;
    // The last @ of the authority separates the login from the host, so a password may contain an
    // @. In the example it is at 10, giving user "u" at 7, password "p" at 9 and a host that
    // starts at 11. An @ in the path or query lies beyond the search.
    const size_t at = url.rfind(u'@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    if (at != std::u16string::npos && at >= authorityStart) {
        const size_t userColon = url.find(u':', authorityStart);
        if (userColon != std::u16string::npos && userColon < at) {
            user = {authorityStart, userColon - authorityStart};
            password = {userColon + 1, at - userColon - 1};
        } else {
            user = {authorityStart, at - authorityStart};
        }
        hostStart = at + 1;
    }
    size_t hostEnd = authorityEnd;
    size_t portStart = std::u16string::npos;
    if (hostStart < authorityEnd && url[hostStart] == u'[') {
        const size_t close = url.find(u']', hostStart);
        if (close == std::u16string::npos || close >= authorityEnd)
            return fail(ERROR_INTERNET_INVALID_URL);
        // The brackets are left out, so "[::1]" gives the host "::1", the form HttpSendRequestW
        // expects and brackets again. After the closing bracket only a port may follow.
        host = {hostStart + 1, close - hostStart - 1};
        if (close + 1 < authorityEnd) {
            if (url[close + 1] != u':')
                return fail(ERROR_INTERNET_INVALID_URL);
            portStart = close + 2;
        }
    } else {
        const size_t portColon = url.find(u':', hostStart);
        if (portColon != std::u16string::npos && portColon < authorityEnd) {
            hostEnd = portColon;
            portStart = portColon + 1;
        }
        host = {hostStart, hostEnd - hostStart};
    }
    if (host.length == 0)
        return fail(ERROR_INTERNET_INVALID_URL);
    INTERNET_PORT port = defaultPort;
    if (portStart != std::u16string::npos && portStart < authorityEnd) {
        uint32_t value = 0;
        for (size_t i = portStart; i < authorityEnd; ++i) {
            // At most five digits are accepted, so the value stays at or below 99999 and cannot
            // overflow before the range check.
            if (url[i] < u'0' || url[i] > u'9' || i - portStart >= 5)
                return fail(ERROR_INTERNET_INVALID_URL);
            value = value * 10 + (url[i] - u'0');
        }
        if (value == 0 || value > 65535)
            return fail(ERROR_INTERNET_INVALID_URL);
        port = static_cast<INTERNET_PORT>(value);
    }

    size_t extraStart = url.find_first_of(u"?#", authorityEnd);
    if (extraStart == std::u16string::npos)
        extraStart = url.size();
    // A caller who does not ask for the extra part gets it as the tail of the path, so no query is
    // lost. In the example the path is "/x" with extra "?y", or "/x?y" without.
    const bool wantsExtra = components->lpszExtraInfo || components->dwExtraInfoLength;
    const Piece path{authorityEnd, (wantsExtra ? extraStart : url.size()) - authorityEnd};
    const Piece extra{extraStart, url.size() - extraStart};
    const Piece schemePiece{0, colon};

    const bool decode = (flags & ICU_DECODE) != 0;
    URL_COMPONENTSW result = *components;
    if (!deliver(urlText, url, schemePiece, false, result.lpszScheme, result.dwSchemeLength)
        || !deliver(urlText, url, host, decode, result.lpszHostName, result.dwHostNameLength)
        || !deliver(urlText, url, user, decode, result.lpszUserName, result.dwUserNameLength)
        || !deliver(urlText, url, password, decode, result.lpszPassword, result.dwPasswordLength)
        || !deliver(urlText, url, path, decode, result.lpszUrlPath, result.dwUrlPathLength)
        || !deliver(urlText, url, extra, decode, result.lpszExtraInfo, result.dwExtraInfoLength))
        return FALSE;
    result.nScheme = number;
    result.nPort = port;
    *components = result;
    SetLastError(0);
    return TRUE;
}

namespace testing {

// Makes a later call of that kind fail with the given error. Each entry works once, and entries
// for the same call are used in the order queued.
void queueInternetFault(InternetCall call, DWORD error)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_faults.emplace_back(call, error);
}

void clearInternetFaults()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_faults.clear();
}

// Applies to sessions opened and time-outs set from now on; existing handles keep their values. 0
// ends the override.
void setInternetTimeoutOverride(DWORD milliseconds)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_timeoutOverride = milliseconds;
}

// Read at each send, so it also affects requests that are already open. An empty path returns to
// libcurl's default certificates.
void setInternetCaFile(const std::string &path)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_caFile = path;
}

} // namespace testing
} // namespace kdwin
