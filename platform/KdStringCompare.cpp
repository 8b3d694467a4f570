/*
 * Provides two text orderings. The logical one walks both texts with separate indexes and hands
 * facing digit runs to compareNumbers, while the other folds A-Z and compares unit by unit. In
 * both, a text that runs out before a difference is found sorts first. The pointer overloads treat
 * null as an empty text.
 */
#include "KdStringCompare.h"

#include <QChar>

namespace kdwin {

namespace {
bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

char16_t foldC(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

char16_t foldAny(char16_t c)
{
    return QChar(c).toLower().unicode();
}

int sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Compares the digit runs a[i..) and b[j..) by value and moves both indexes
// past their runs. Leading zeros are skipped and the rest compared by length,
// then digit by digit, so runs of any length never overflow.
int compareNumbers(const std::u16string &a, size_t &i, const std::u16string &b, size_t &j)
{
    // Stops at the last digit of the run, so "000" keeps one "0" and still compares as a number.
    while (i < a.size() && a[i] == u'0' && i + 1 < a.size() && isDigit(a[i + 1]))
        ++i;
    while (j < b.size() && b[j] == u'0' && j + 1 < b.size() && isDigit(b[j + 1]))
        ++j;
    size_t ei = i, ej = j;
    while (ei < a.size() && isDigit(a[ei]))
        ++ei;
    while (ej < b.size() && isDigit(b[ej]))
        ++ej;
    int result = 0;
    // Without leading zeros the longer run is the larger number: "10" has two digits against one
    // in "9".
    if (ei - i != ej - j) {
        result = ei - i < ej - j ? -1 : 1;
    } else {
        for (size_t k = 0; k < ei - i; ++k) {
            if (a[i + k] != b[j + k]) {
                result = a[i + k] < b[j + k] ? -1 : 1;
                break;
            }
        }
    }
    i = ei;
    j = ej;
    return result;
}
} // namespace

int StrCmpLogicalW(const std::u16string &a, const std::u16string &b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // On a tie both indexes have moved past their runs, so the loop advances. For "007a"
            // and "7b" they stand at 3 and 1, and "a" against "b" decides.
            if (int r = compareNumbers(a, i, b, j))
                return r;
            continue;
        }
        // A digit facing a non-digit is also compared here, by unit value: "1" (0x31) sorts before
        // "a" (0x61).
        const char16_t x = foldAny(a[i]), y = foldAny(b[j]);
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

int StrCmpLogicalW(const char16_t *a, const char16_t *b)
{
    return StrCmpLogicalW(std::u16string(a ? a : u""), std::u16string(b ? b : u""));
}

int _wcsicmp(const std::u16string &a, const std::u16string &b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t k = 0; k < n; ++k) {
        const char16_t x = foldC(a[k]), y = foldC(b[k]);
        // The difference of two 16-bit units cannot overflow an int. "_" (0x5F) against "A",
        // folded to 0x61, gives -2 and returns -1.
        if (x != y)
            return sign(int(x) - int(y));
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int _wcsicmp(const char16_t *a, const char16_t *b)
{
    return _wcsicmp(std::u16string(a ? a : u""), std::u16string(b ? b : u""));
}

} // namespace kdwin
