/*
 * Brings a web address to one comparable text, tests it against a pattern and both lists, and
 * turns the difference between two maps into ordered removals and additions. Texts are compared
 * exactly, so the lists passed in must already hold addresses in the form normalizeURL gives. An
 * address passes refusal first and then enters a list through listForm; currentMap and
 * changesToSave turn the edited lists into what is sent.
 */
#include "KDSiteListRules.h"

#include "KDLogLine.h"

#include <QRegularExpression>

#include <algorithm>

namespace KD {

namespace {

// The part of an address before its first "/", unless it starts with one.
QString hostOf(const QString &address)
{
    // Without a slash the whole text is the host, so "example.com" and "example.com/a" give the
    // same result. A port stays part of it.
    const int slash = address.indexOf(QLatin1Char('/'));
    return slash > 0 ? address.left(slash) : address;
}

} // namespace

// The three vectors run in parallel: index i in each describes the same item, so they must grow
// together.
void SiteListChanges::push(const std::u16string &url, bool isAllowed, bool isAdd)
{
    urls.push_back(url);
    allowed.push_back(isAllowed);
    add.push_back(isAdd);
}

QString SiteListRules::normalizeURL(const QString &text)
{
    QString url = text.simplified().toLower();
    if (url.startsWith(QLatin1String("https://")))
        url.remove(0, 8);
    else if (url.startsWith(QLatin1String("http://")))
        url.remove(0, 7);
    if (url.startsWith(QLatin1String("www.")))
        url.remove(0, 4);
    const int backslash = url.indexOf(QLatin1Char('\\'));
    if (backslash >= 0)
        url.remove(backslash, 1);
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

bool SiteListRules::checkURLFormat(const QString &text)
{
    // A backtracking matcher that recurses per character ends the program on
    // a long pasted address; this engine stops at its match limit instead,
    // and an address it cannot decide on is refused. The classes hold ASCII
    // only, so matching the UTF-16 text decides as matching its UTF-8 bytes.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        R"re((http[s]?://)?(([wW]{3})[*]?[.])?([*A-Za-z\-_0-9]+[.])+[*A-Za-z0-9]+(:[0-9]+)?)re"
        R"re((/[A-Z\[a-z\-_0-9#]+)*([/][\[A-Za-z\-_0-9]+[.][A-Za-z0-9]+)?([/]?(\?([^\n\r])*))?)re")));
    // Without a usable pattern no address is refused for its format; refusal still looks for
    // duplicates.
    if (!pattern.isValid()) {
        KDLogLine::warn() << "CheckURL Format crashed";
        return true;
    }
    const bool ok = pattern.match(text).hasMatch();
    KDLogLine::info() << (ok ? "CheckURL Format ok" : "CheckURL Format failed");
    return ok;
}

// Takes the same steps as refusal, so an address enters the list in the very form that was
// compared with both lists. Change the two together, or duplicates get past that comparison.
QString SiteListRules::listForm(const QString &text, bool trimSlash)
{
    QString typed = text;
    if (trimSlash && typed.endsWith(QLatin1Char('/')))
        typed.chop(1);
    return normalizeURL(typed);
}

const char *SiteListRules::refusal(const QString &text, bool trimSlash, const QStringList &blocked,
                                   const QStringList &allowed)
{
    QString typed = text;
    if (trimSlash && typed.endsWith(QLatin1Char('/')))
        typed.chop(1);
    const QString normalised = normalizeURL(typed);
    KDLogLine::info() << "input url:" << typed.toStdU16String() << " "
                      << normalised.toStdU16String();
    if (normalised.isEmpty())
        return "ids_emptyField";
    // The pattern gets the typed text, not the normalised one. It has no place for a bare slash at
    // the end: a typed "example.com/" passes because trimSlash took the slash off, while the same
    // text in an edited row is refused.
    if (!checkURLFormat(typed))
        return "ids_invalidURL";
    if (blocked.contains(normalised))
        return "ids_existBlackURL";
    if (allowed.contains(normalised))
        return "ids_existWhiteURL";
    return nullptr;
}

bool SiteListRules::covers(const QString &allowed, const QString &blocked)
{
    // "example.com" and "example.com/" both name a whole domain, "example.com/a" does not. Hosts
    // must be equal, so "example.com" does not cover "m.example.com/x".
    const int slash = allowed.indexOf(QLatin1Char('/'));
    // Only an address that names a whole domain covers the pages below it.
    if (slash >= 0 && slash + 1 < allowed.size())
        return false;
    return hostOf(blocked) == hostOf(allowed);
}

bool SiteListRules::coversAny(const QString &allowed, const QStringList &blocked)
{
    return std::any_of(blocked.cbegin(), blocked.cend(),
                       [&allowed](const QString &address) { return covers(allowed, address); });
}

QStringList SiteListRules::uncovered(const QString &allowed, const QStringList &blocked)
{
    QStringList kept;
    for (const QString &address : blocked) {
        if (!covers(allowed, address))
            kept << address;
    }
    return kept;
}

void SiteListRules::split(const KDPersonalList &stored, QStringList &blocked, QStringList &allowed)
{
    blocked.clear();
    allowed.clear();
    for (const auto &entry : stored)
        (entry.second != 0 ? allowed : blocked) << QString::fromStdU16String(entry.first);
}

KDPersonalList SiteListRules::currentMap(const QStringList &blocked, const QStringList &allowed)
{
    KDPersonalList map;
    for (const QString &address : blocked)
        map[address.toStdU16String()] = 0;
    // Runs second, so an address found in both lists ends up allowed.
    for (const QString &address : allowed)
        map[address.toStdU16String()] = 1;
    return map;
}

SiteListChanges SiteListRules::changesToSave(const KDPersonalList &stored,
                                             const KDPersonalList &current)
{
    // Stored a=0, b=1, c=0 against current a=1, b=1, d=0 gives: remove a as blocked, add a as
    // allowed, remove c as blocked, add d as blocked. Values are compared as zero or non-zero, so
    // a stored 2 and a current 1 are no change.
    SiteListChanges changes;
    for (const auto &entry : stored) {
        const auto found = current.find(entry.first);
        if (found == current.end()) {
            changes.push(entry.first, entry.second != 0, false);
        } else if ((found->second != 0) != (entry.second != 0)) {
            changes.push(entry.first, entry.second != 0, false);
            changes.push(entry.first, found->second != 0, true);
        }
    }
    for (const auto &entry : current) {
        if (!stored.count(entry.first))
            changes.push(entry.first, entry.second != 0, true);
    }
    return changes;
}

SiteListChanges SiteListRules::repairs(const KDPersonalList &stored)
{
    SiteListChanges changes;
    for (const auto &entry : stored) {
        const std::u16string &address = entry.first;
        const bool isAllowed = entry.second != 0;
        std::u16string working = address;
        if (!address.empty() && address.back() == u'/') {
            working.pop_back();
            // The removal must carry the address exactly as stored, since that text is its key:
            // "a.com/" is removed and "a.com" added.
            changes.push(address, isAllowed, false);
            changes.push(working, isAllowed, true);
        }
        const size_t hash = working.find(u'#');
        if (hash != std::u16string::npos) {
            changes.push(address, isAllowed, false);
            changes.push(working.substr(0, hash), isAllowed, true);
        }
    }
    return changes;
}

} // namespace KD
