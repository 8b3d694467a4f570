// One web request as the screens make it: URL, verb, content type and a text
// body sent in the system's ANSI code page; the response body is kept for the
// caller. Made on the caller's stack for one request.
#pragma once

#include "CHttp.h"

class CXRHttp : public CHttp
{
public:
    CXRHttp() = default;

    void SetContentType(const char16_t *text);
    void SetExtraText(const char16_t *text);
    void SetUrl(const char16_t *text);
    void SetBody(const char16_t *text);
    // 0 when a response of any status arrived; its body is then kept.
    kdwin::HRESULT Execute();
    void GetResponse(CUBuffer &target) const;

private:
    std::u16string url;
    std::u16string extraText;
    std::u16string contentType;
    CUBuffer body;
};
