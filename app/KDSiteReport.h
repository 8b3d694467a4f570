// The report of a site the filter let through, as the web service receives
// it: one small JSON text naming this machine, the day, the address and the
// category, in characters the request's code page carries.
#pragma once

#include <QString>

namespace KD {

class SiteReport
{
public:
    // The body's longest length, in UTF-16 units.
    static constexpr int MaxBodyLength = 511;

    // The value as the content of a JSON string: quotation marks, backslashes
    // and control characters escaped, and every character the request's code
    // page cannot carry written as \uXXXX, so nothing is lost on the way.
    static QString jsonStringContent(const QString &value);
    // The body for this machine; empty when it would be longer than
    // MaxBodyLength (a body cut to fit would no longer be JSON).
    static QString body(const QString &date, const QString &address, const QString &category);
    // Posts the body; the answer, whatever it is, is not the caller's
    // concern.
    static void send(const QString &body);
};

} // namespace KD
