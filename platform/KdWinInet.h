// The subset of the Windows Internet API (WinINet) that the HTTP client uses,
// carried by libcurl. A session, a connection and a request are handles; the
// request is sent by HttpSendRequestW, which waits for the whole response and
// keeps it, so HttpQueryInfoW and InternetReadFile only hand out what was
// received. Redirects are never followed here: the caller reads "Location"
// itself. Certificates are always verified. A response body is kept up to
// kMaxKeptBody bytes; a longer one is cut there and its end reads as an
// error. Failures set the thread's last error to WinINet's numbers.
#pragma once

#include "KdWinTypes.h"

#include <cstdint>
#include <string>

namespace kdwin {

constexpr uint64_t kMaxKeptBody = 32u * 1024 * 1024;

struct InternetObject;
using HINTERNET = InternetObject *;
using INTERNET_PORT = WORD;
using DWORD_PTR = uintptr_t;

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;

constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 2;
constexpr DWORD INTERNET_OPTION_SEND_TIMEOUT = 5;
constexpr DWORD INTERNET_OPTION_RECEIVE_TIMEOUT = 6;

constexpr DWORD INTERNET_SERVICE_HTTP = 3;
constexpr INTERNET_PORT INTERNET_INVALID_PORT_NUMBER = 0;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;

constexpr DWORD INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;
constexpr DWORD INTERNET_FLAG_KEEP_CONNECTION = 0x00400000;
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;

constexpr DWORD HTTP_ADDREQ_FLAG_ADD = 0x20000000;
constexpr DWORD HTTP_ADDREQ_FLAG_REPLACE = 0x80000000;

constexpr DWORD HTTP_QUERY_RAW_HEADERS_CRLF = 22;

constexpr DWORD ICU_DECODE = 0x10000000;

using INTERNET_SCHEME = int32_t;
constexpr INTERNET_SCHEME INTERNET_SCHEME_UNKNOWN = -1;
constexpr INTERNET_SCHEME INTERNET_SCHEME_HTTP = 1;
constexpr INTERNET_SCHEME INTERNET_SCHEME_HTTPS = 4;

constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
constexpr DWORD ERROR_INTERNET_INVALID_OPTION = 12009;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;
constexpr DWORD ERROR_INTERNET_SEC_CERT_CN_INVALID = 12038;
constexpr DWORD ERROR_INTERNET_INVALID_CA = 12045;
constexpr DWORD ERROR_INTERNET_SEC_CERT_ERRORS = 12055;
constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
constexpr DWORD ERROR_HTTP_INVALID_QUERY_REQUEST = 12154;
constexpr DWORD ERROR_HTTP_REDIRECT_FAILED = 12156;
constexpr DWORD ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;

struct URL_COMPONENTSW
{
    DWORD dwStructSize = sizeof(URL_COMPONENTSW);
    char16_t *lpszScheme = nullptr;
    DWORD dwSchemeLength = 0;
    INTERNET_SCHEME nScheme = INTERNET_SCHEME_UNKNOWN;
    char16_t *lpszHostName = nullptr;
    DWORD dwHostNameLength = 0;
    INTERNET_PORT nPort = 0;
    char16_t *lpszUserName = nullptr;
    DWORD dwUserNameLength = 0;
    char16_t *lpszPassword = nullptr;
    DWORD dwPasswordLength = 0;
    char16_t *lpszUrlPath = nullptr;
    DWORD dwUrlPathLength = 0;
    char16_t *lpszExtraInfo = nullptr;
    DWORD dwExtraInfoLength = 0;
};

HINTERNET InternetOpenW(const char16_t *agent, DWORD accessType, const char16_t *proxy,
                        const char16_t *proxyBypass, DWORD flags);
// The three time-outs of a session, in milliseconds; connections and requests
// opened on it take the session's values. The buffer holds one DWORD.
BOOL InternetSetOptionW(HINTERNET handle, DWORD option, void *buffer, DWORD bufferLength);
HINTERNET InternetConnectW(HINTERNET session, const char16_t *serverName, INTERNET_PORT port,
                           const char16_t *userName, const char16_t *password, DWORD service,
                           DWORD flags, DWORD_PTR context);
HINTERNET HttpOpenRequestW(HINTERNET connection, const char16_t *verb, const char16_t *objectName,
                           const char16_t *version, const char16_t *referrer,
                           const char16_t **acceptTypes, DWORD flags, DWORD_PTR context);
// headersLength may be (DWORD)-1 for a NUL-terminated text. Lines end with
// CR LF. HTTP_ADDREQ_FLAG_ADD adds each line; with HTTP_ADDREQ_FLAG_REPLACE a
// line replaces every header of its name, and an empty value removes them. A
// line that is not "Name: value" fails the call.
BOOL HttpAddRequestHeadersW(HINTERNET request, const char16_t *headers, DWORD headersLength,
                            DWORD modifiers);
BOOL HttpSendRequestW(HINTERNET request, const char16_t *headers, DWORD headersLength,
                      const void *optional, DWORD optionalLength);
// HTTP_QUERY_RAW_HEADERS_CRLF: the status line and the header lines of the
// response, each ending with CR LF, then one more CR LF, as UTF-16 with a NUL.
// With no buffer or one too small the call fails with ERROR_INSUFFICIENT_BUFFER
// and sets *bufferLength to the bytes needed, NUL included; on success
// *bufferLength is the bytes written without the NUL.
BOOL HttpQueryInfoW(HINTERNET request, DWORD infoLevel, void *buffer, DWORD *bufferLength,
                    DWORD *index);
// TRUE with *bytesRead 0 at the end of the body.
BOOL InternetReadFile(HINTERNET request, void *buffer, DWORD bytesToRead, DWORD *bytesRead);
BOOL InternetCloseHandle(HINTERNET handle);
// Components given a buffer and a capacity are copied into it (decoded with
// ICU_DECODE) and their length set; a component that does not fit fails the
// call with ERROR_INSUFFICIENT_BUFFER. A component given a capacity but no
// buffer is pointed at inside the URL. The path holds the query when the extra
// information is not asked for.
BOOL InternetCrackUrlW(const char16_t *url, DWORD urlLength, DWORD flags,
                       URL_COMPONENTSW *components);

namespace testing {
// Calls that can be made to fail without any network activity.
enum class InternetCall { Open, Connect, OpenRequest, SendRequest };
// The next call of that kind fails with the error; faults queue up in order.
void queueInternetFault(InternetCall call, DWORD error);
void clearInternetFaults();
// When not 0, replaces every time-out set on a session (tests use short ones).
void setInternetTimeoutOverride(DWORD milliseconds);
// A PEM file of certificate authorities trusted in place of the system's (a
// test's own authority); empty restores the system's. Verification stays on.
void setInternetCaFile(const std::string &path);
} // namespace testing

} // namespace kdwin
