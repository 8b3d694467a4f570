// One HTTP exchange over WinINet, run synchronously on the calling thread:
// session, connection, request, sending with retries and back-off on
// network trouble, following "Location" answers, and reading the body.
#pragma once

#include "../platform/KdWinInet.h"
#include "CUBuffer.h"

#include <map>
#include <string>

class CHttp
{
public:
    // Descending case-insensitive order: "Content-Type" sorts before
    // "Content-Length", and that is the order the headers are sent in.
    struct NoCaseLess
    {
        bool operator()(const std::u16string &a, const std::u16string &b) const;
    };
    using HeaderMap = std::map<std::u16string, std::u16string, NoCaseLess>;

    static constexpr int MaxAttempts = 5;
    static constexpr kdwin::DWORD FirstRetryWait = 2000;
    static constexpr kdwin::DWORD MaxRetryWait = 30000;
    static constexpr kdwin::DWORD Timeout = 30000;
    static constexpr kdwin::DWORD ReadChunk = 150000;
    // A server that redirects to itself, or to an address that cannot be
    // split, would otherwise be followed until the stack runs out.
    static constexpr int MaxRedirects = 10;
    // Answers of the web service are small: a longer body, announced or not,
    // is taken as one that cannot be held.
    static constexpr uint32_t MaxBodySize = 16u * 1024 * 1024;

    CHttp() = default;

    void SetVerb(const char16_t *text);
    // The connect, send and receive time-out, and how many sends a request
    // that meets network trouble gets (the defaults above when not set).
    void SetTimeout(kdwin::DWORD milliseconds) { timeoutMs = milliseconds; }
    void SetMaxAttempts(int attempts) { maxAttempts = attempts < 1 ? 1 : attempts; }
    void SetRequestHeader(const std::u16string &name, const std::u16string &value);
    kdwin::HRESULT CrackUrl(const std::u16string &url);
    void BuildRequestHeaders(std::u16string &target) const;
    static void ParseHeaders(const CUBuffer &raw, HeaderMap &target);
    kdwin::HRESULT Execute(const char16_t *verbText);

    const std::u16string &GetHost() const { return host; }
    const std::u16string &GetPath() const { return path; }
    kdwin::INTERNET_PORT GetPort() const { return port; }
    kdwin::INTERNET_SCHEME GetScheme() const { return scheme; }
    const HeaderMap &GetResponseHeaders() const { return responseHeaders; }
    const CUBuffer &GetResponseBody() const { return responseBody; }

protected:
    std::u16string host;
    std::u16string path;
    std::u16string verb = u"POST";
    kdwin::INTERNET_PORT port = 0;
    CUBuffer requestBody;
    CUBuffer responseBody;
    CUBuffer rawResponseHeaders;
    HeaderMap requestHeaders;
    HeaderMap responseHeaders;
    kdwin::DWORD bytesRead = 0;
    kdwin::DWORD contentLength = 0;
    kdwin::INTERNET_SCHEME scheme = 0;
    kdwin::DWORD timeoutMs = Timeout;
    int maxAttempts = MaxAttempts;

private:
    kdwin::HRESULT ExecuteLevel(const std::u16string &verbText, int redirects);
    void ReadBody(kdwin::HINTERNET request);
};
