/*
 * Prepares a web request from texts and runs it through the base class. The setters only store
 * values, with SetBody converting to ANSI at once; Execute then clears the previous result, sets
 * the headers, copies the body, splits the URL and calls CHttp::Execute. URL, body and content
 * type must therefore be set before Execute, and GetResponse called after it.
 */
#include "CXRHttp.h"

#include "KDLogLine.h"
#include "KdCodePage.h"
#include "KdPlatform.h"

using namespace kdwin;

namespace {
constexpr DWORD kErrorInvalidFlags = 1004;
constexpr DWORD kErrorNoUnicodeTranslation = 1113;

// Lets the setters take null as an empty text, since a string cannot be built from null.
std::u16string orEmpty(const char16_t *text)
{
    return text ? std::u16string(text) : std::u16string();
}

constexpr const char *kExecute = "CXRHttp::Execute";
} // namespace

void CXRHttp::SetContentType(const char16_t *text)
{
    contentType = orEmpty(text);
}

void CXRHttp::SetExtraText(const char16_t *text)
{
    extraText = orEmpty(text);
}

void CXRHttp::SetUrl(const char16_t *text)
{
    url = orEmpty(text);
}

void CXRHttp::SetBody(const char16_t *text)
{
    // Length -1 converts through the NUL, so the count includes it: "abc" gives 4 in a single-byte
    // code page, and 3 bytes are kept at the end.
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    KDLogLine::info() << "Buffer size: " << n;
    if (n <= 0)
        return;
    if (!body.SetSize(static_cast<uint32_t>(n))
        || WideCharToMultiByte(CP_ACP, 0, text, -1, reinterpret_cast<char *>(body.GetData()), n,
                               nullptr, nullptr)
               == 0) {
        // Read before the log lines, which could change it.
        const DWORD error = GetLastError();
        KDLogLine::fatal() << "Convert wide char to multibyte failed, reason: ";
        if (error == ERROR_INVALID_PARAMETER)
            KDLogLine::fatal() << "Invalid parameter!!!";
        else if (error == ERROR_INSUFFICIENT_BUFFER)
            KDLogLine::fatal() << "Insufficient buffer!!!";
        else if (error == kErrorInvalidFlags)
            KDLogLine::fatal() << "Invalid flags!!!";
        else if (error == kErrorNoUnicodeTranslation)
            KDLogLine::fatal() << "Invalid Unicode was found in this string!!!";
        body.Free();
        return;
    }
    // The terminating NUL is not part of what is sent.
    body.SetSize(static_cast<uint32_t>(n - 1));
}

HRESULT CXRHttp::Execute()
{
    KDLogLine::trace() << kExecute << " In";
    bytesRead = 0;
    contentLength = 0;
    // A POST needs a body; other verbs may go without one.
    if (verb == u"POST" && body.GetSize() == 0)
        return E_INVALIDARG;
    responseBody.Free();

    const std::string length = std::to_string(body.GetSize());
    SetRequestHeader(u"Content-Length", std::u16string(length.begin(), length.end()));
    if (!contentType.empty())
        SetRequestHeader(u"Content-Type", contentType);
    requestBody = body;
    CrackUrl(url);

    const HRESULT hr = CHttp::Execute(verb.c_str());
    if (hr < 0)
        return hr;
    KDLogLine::trace() << kExecute << " Out";
    return S_OK;
}

void CXRHttp::GetResponse(CUBuffer &target) const
{
    // A copy, so the target stays valid after this object ends.
    target = responseBody;
}
