// Response header lines, as the HTTP client splits them: once from the raw
// UTF-16 block in any shape (odd length, NULs inside), and once from the
// bytes a server sends, widened as the transport hands them on. A "Location"
// answer is then split into host and path, as the client does before it
// follows the redirect.
#include "FuzzSupport.h"

#include "CHttp.h"
#include "CUBuffer.h"

namespace {

void readHeaders(const CUBuffer &raw)
{
    CHttp::HeaderMap headers;
    CHttp::ParseHeaders(raw, headers);
    const auto location = headers.find(u"location");
    if (location != headers.end()) {
        CHttp http;
        http.CrackUrl(location->second);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kdfuzz::init();
    CUBuffer raw;
    raw.Append(data, static_cast<uint32_t>(size));
    readHeaders(raw);

    CUBuffer widened;
    for (size_t i = 0; i < size; ++i)
        widened.AppendValue<uint16_t>(data[i]);
    widened.AppendValue<uint16_t>(0);
    readHeaders(widened);
    return 0;
}
