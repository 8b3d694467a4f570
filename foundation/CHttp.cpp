/*
 * Sends one HTTP request through WinINet and collects the answer's headers and body. CrackUrl sets
 * the target and SetRequestHeader the headers; Execute then opens session, connection and request,
 * sends with retries, parses the headers, and either follows a redirect by calling ExecuteLevel
 * again or reads the body. Host, path, port and scheme are shared by these steps, and a followed
 * redirect overwrites them, so call CrackUrl again before a later Execute that should start from
 * the first address.
 */
#include "CHttp.h"

#include "CInternetHandle.h"
#include "KDLogLine.h"
#include "KdPlatform.h"

#include <climits>
#include <vector>

using namespace kdwin;

namespace {

// Folds ASCII letters only, which is enough for header names and does not depend on the locale.
char16_t foldCase(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Like _wcsicmp: both texts compared in lower case.
int compareNoCase(const std::u16string &a, const std::u16string &b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = foldCase(a[i]);
        const char16_t y = foldCase(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // The common part is equal here, so the shorter text comes first: "ab" before "abc".
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Like _wtoi: leading white space, an optional sign, then digits; a value
// beyond the int range is clamped.
int wideToInt(const std::u16string &text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // Tested after each digit, so value cannot overflow its 64 bits. "2147483648" gives
        // INT_MAX, "12x" gives 12, and a text without digits gives 0.
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

constexpr const char *kExecute = "CHttp::Execute";

} // namespace

// True when a comes after b, so a map ordered this way runs from z to a. Names that differ only in
// case count as one key.
bool CHttp::NoCaseLess::operator()(const std::u16string &a, const std::u16string &b) const
{
    return compareNoCase(a, b) > 0;
}

void CHttp::SetVerb(const char16_t *text)
{
    verb = text ? std::u16string(text) : std::u16string();
}

void CHttp::SetRequestHeader(const std::u16string &name, const std::u16string &value)
{
    requestHeaders[name] = value;
}

// The length fields hold the buffer sizes on the way in and the used lengths on the way out. A
// host or path that does not fit in 256 units fails the call. The members are set only after
// success, so a failure leaves the previous target in place.
HRESULT CHttp::CrackUrl(const std::u16string &url)
{
    char16_t hostBuffer[256] = {};
    char16_t pathBuffer[256] = {};
    URL_COMPONENTSW components;
    components.lpszHostName = hostBuffer;
    components.dwHostNameLength = 256;
    components.lpszUrlPath = pathBuffer;
    components.dwUrlPathLength = 256;
    if (!InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), ICU_DECODE, &components))
        return hresultFromLastError();
    host.assign(hostBuffer, components.dwHostNameLength);
    path.assign(pathBuffer, components.dwUrlPathLength);
    port = components.nPort;
    scheme = components.nScheme;
    return S_OK;
}

// Each header becomes one line, such as "Accept: text/html" with its line end, so names and values
// must not contain line breaks themselves.
void CHttp::BuildRequestHeaders(std::u16string &target) const
{
    for (const auto &header : requestHeaders)
        target += header.first + u": " + header.second + u"\r\n";
}

void CHttp::ParseHeaders(const CUBuffer &raw, HeaderMap &target)
{
    std::u16string block;
    block.reserve(raw.GetSize() / 2);
    const BYTE *bytes = raw.GetData();
    // The buffer holds UTF-16 text, low byte first; an odd last byte is ignored.
    for (uint32_t i = 0; i + 1 < raw.GetSize(); i += 2)
        block += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));

    size_t start = 0;
    while (start < block.size()) {
        size_t end = start;
        while (end < block.size() && block[end] != u'\r' && block[end] != u'\n'
               && block[end] != u'\0')
            ++end;
        // A CR LF pair ends a line twice, and the empty piece between the two is skipped here.
        if (end > start) {
            const std::u16string line = block.substr(start, end - start);
            const size_t colon = line.find(u':');
            std::u16string name = line;
            std::u16string value;
            if (colon != std::u16string::npos) {
                // The colon and the one blank after it are skipped; a value
                // written without the blank ("Name:x") is still read whole.
                size_t valueStart = colon + 1;
                if (valueStart < line.size()
                    && (line[valueStart] == u' ' || line[valueStart] == u'\t'))
                    ++valueStart;
                value = line.substr(valueStart);
                // The status line has no colon and is stored whole as a name. A line with an empty
                // value keeps its colon in the name, so an empty "Location:" is not found as
                // "location" and starts no redirect.
                if (!value.empty())
                    name = line.substr(0, colon);
            }
            // When a header occurs more than once, the last value stays.
            target[name] = value;
        }
        start = end + 1;
    }
}

HRESULT CHttp::Execute(const char16_t *verbText)
{
    return ExecuteLevel(verbText ? std::u16string(verbText) : std::u16string(), 0);
}

HRESULT CHttp::ExecuteLevel(const std::u16string &verbText, int redirects)
{
    KDLogLine::trace() << kExecute << " In";
    // ParseHeaders only adds to the map. Without this, the "location" of a redirect answer would
    // still be found after the next request and be followed again.
    responseHeaders.clear();

    KDLogLine::trace() << kExecute << " Start InternetOpen()";
    // The three handle objects are destroyed in reverse order of declaration: the request first,
    // the session last.
    CInternetHandle session(InternetOpenW(u"", INTERNET_OPEN_TYPE_PRECONFIG, u"", nullptr, 0));
    if (!session)
        return E_FAIL;
    // Set on the session before anything is opened from it, so that the connection and the request
    // take the limits over.
    DWORD timeout = timeoutMs;
    InternetSetOptionW(session.Get(), INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
    InternetSetOptionW(session.Get(), INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof timeout);
    InternetSetOptionW(session.Get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);

    KDLogLine::trace() << kExecute << " Start InternetConnect()";
    CInternetHandle connection(InternetConnectW(session.Get(), host.c_str(), port, nullptr, nullptr,
                                                INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection)
        return E_FAIL;

    KDLogLine::trace() << kExecute << " Start HttpOpenRequest()";
    // Automatic redirects are off for both schemes, because WinINet would otherwise follow them
    // itself and the limit below would not count them.
    const DWORD flags = scheme == INTERNET_SCHEME_HTTPS
                            ? (INTERNET_FLAG_SECURE | INTERNET_FLAG_NO_AUTO_REDIRECT)
                            : (INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_AUTO_REDIRECT);
    CInternetHandle request(HttpOpenRequestW(connection.Get(), verbText.c_str(), path.c_str(),
                                             u"HTTP/1.0", nullptr, nullptr, flags, 0));
    if (!request)
        return E_FAIL;

    if (!requestHeaders.empty()) {
        std::u16string headerText;
        BuildRequestHeaders(headerText);
        HttpAddRequestHeadersW(request.Get(), headerText.c_str(),
                               static_cast<DWORD>(headerText.size()), HTTP_ADDREQ_FLAG_ADD);
    }

    // maxAttempts counts sends, not repeats: with 3, there are waits of FirstRetryWait and twice
    // that, each capped at MaxRetryWait. The limit is tested after sending, so at least one
    // attempt is made. The waits block the calling thread.
    DWORD wait = FirstRetryWait;
    for (int attempt = 1;; ++attempt) {
        KDLogLine::trace() << kExecute << " Attempt " << attempt << "/" << maxAttempts;
        if (HttpSendRequestW(request.Get(), nullptr, 0, requestBody.GetData(),
                             requestBody.GetSize()))
            break;
        const DWORD error = GetLastError();
        // Only a timeout or an unresolved name is worth another try; other errors end the call at
        // once.
        const bool network
            = error == ERROR_INTERNET_TIMEOUT || error == ERROR_INTERNET_NAME_NOT_RESOLVED;
        if (!network) {
            KDLogLine::trace() << kExecute
                               << " HttpSendRequest failed with unhandled error: " << error;
            return hresultFromError(error);
        }
        if (attempt >= maxAttempts)
            return hresultFromError(error);
        KDLogLine::trace() << kExecute << " Network issue detected (Error: " << error
                           << "). Waiting " << wait << "ms before retrying...";
        kdwin::Sleep(wait);
        wait = std::min(wait * 2, MaxRetryWait);
    }

    rawResponseHeaders.Free();
    DWORD size = 0;
    // The first query is meant to fail: it reports the size in bytes that the second one needs. If
    // either step goes wrong, no headers are parsed, so no redirect is followed and the body is
    // read until it ends.
    if (!HttpQueryInfoW(request.Get(), HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr)
        && GetLastError() == ERROR_INSUFFICIENT_BUFFER && rawResponseHeaders.SetSize(size)) {
        if (!HttpQueryInfoW(request.Get(), HTTP_QUERY_RAW_HEADERS_CRLF,
                            rawResponseHeaders.GetData(), &size, nullptr))
            rawResponseHeaders.Free();
    }
    ParseHeaders(rawResponseHeaders, responseHeaders);

    const auto location = responseHeaders.find(u"location");
    if (location != responseHeaders.end()) {
        // Exactly MaxRedirects redirects are followed; one more ends with an error, which stops
        // two addresses that point at each other.
        if (redirects >= MaxRedirects)
            return HRESULT_FROM_WIN32(ERROR_HTTP_REDIRECT_FAILED);
        CrackUrl(location->second);
        // The same verb, headers and body are sent again. The handles of this level stay open
        // until the inner call returns.
        return ExecuteLevel(verbText, redirects + 1);
    }

    ReadBody(request.Get());
    KDLogLine::trace() << kExecute << " Out";
    return S_OK;
}

void CHttp::ReadBody(HINTERNET request)
{
    const auto announced = responseHeaders.find(u"Content-Length");
    if (announced != responseHeaders.end()) {
        const int n = wideToInt(announced->second);
        // A length that is zero, negative, unreadable or over MaxBodySize leaves an empty body,
        // while Execute still returns S_OK.
        if (n <= 0 || static_cast<uint32_t>(n) > MaxBodySize
            || !responseBody.SetSize(static_cast<uint32_t>(n))) {
            responseBody.SetSize(0);
            return;
        }
        contentLength = static_cast<DWORD>(n);
        bytesRead = 0;
        DWORD count = 0;
        // One read may deliver less than was asked for, so reading goes on until the announced
        // length is reached or nothing more comes.
        while (bytesRead < contentLength
               && InternetReadFile(request, responseBody.GetData() + bytesRead,
                                   contentLength - bytesRead, &count)
               && count > 0)
            bytesRead += count;
        // Cuts the buffer to what arrived: with 1000 bytes announced and 600 received it holds
        // 600, while contentLength stays 1000, so the two can be compared.
        responseBody.SetSize(bytesRead);
        return;
    }

    std::vector<BYTE> chunk(ReadChunk);
    DWORD count = 0;
    while (InternetReadFile(request, chunk.data(), ReadChunk, &count) && count > 0) {
        // The sum is taken in 64 bits so that it cannot wrap around. A body that grows past the
        // limit is dropped whole, not cut.
        if (uint64_t(responseBody.GetSize()) + count > MaxBodySize
            || !responseBody.Append(chunk.data(), count)) {
            responseBody.SetSize(0);
            return;
        }
    }
}
