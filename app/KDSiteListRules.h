// The rules of a child's personal site lists, the allowed and the blocked web
// addresses: the one form an address is kept in, the pattern it must match,
// what refuses it from a list, the blocked pages a newly allowed domain
// covers, and what a save or the repair of stored addresses sends. The sites
// page shows the lists and asks the parent; what enters a list and what goes
// to the service is decided here.
#pragma once

#include "KDClientData.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace KD {

// Items for the data manager's modifyPersonalList, in the order they go.
struct SiteListChanges
{
    std::vector<std::u16string> urls;
    std::vector<bool> allowed;
    std::vector<bool> add;

    void push(const std::u16string &url, bool isAllowed, bool isAdd);
    bool empty() const { return urls.empty(); }
    size_t size() const { return urls.size(); }
};

class SiteListRules
{
public:
    // The form an address is kept in: trimmed, lower case, without scheme,
    // "www.", first backslash and trailing slashes.
    static QString normalizeURL(const QString &text);
    // Whether the whole text is a web address the filter can take.
    static bool checkURLFormat(const QString &text);

    // The address as it enters a list. A typed address loses one trailing
    // "/" before anything else; an edited row's text does not.
    static QString listForm(const QString &text, bool trimSlash);
    // The key of the message (group "KDCommonStrings") that refuses the
    // address, or null when it may enter a list: empty, not an address,
    // already blocked, already allowed, checked in that order.
    static const char *refusal(const QString &text, bool trimSlash, const QStringList &blocked,
                               const QStringList &allowed);

    // Whether allowing the address takes the blocked one off its list: the
    // allowed address names a whole domain, the host of the blocked one.
    static bool covers(const QString &allowed, const QString &blocked);
    static bool coversAny(const QString &allowed, const QStringList &blocked);
    // The blocked addresses the allowed one does not cover, in their order.
    static QStringList uncovered(const QString &allowed, const QStringList &blocked);

    // The stored list as the two lists show it, in the map's order.
    static void split(const KDPersonalList &stored, QStringList &blocked, QStringList &allowed);
    // The lists as the service keeps them: 1 allowed, 0 blocked.
    static KDPersonalList currentMap(const QStringList &blocked, const QStringList &allowed);
    // What a save sends: per stored address, in order, its removal when it is
    // gone, or its removal then its addition when it moved to the other list;
    // then every new address's addition. Unchanged addresses are not sent.
    static SiteListChanges changesToSave(const KDPersonalList &stored,
                                         const KDPersonalList &current);
    // What repairs stored addresses, each keeping its list: one that ends in
    // "/" is removed as stored and added without its last "/"; one that then
    // holds "#" is removed as stored and added cut before its first "#".
    static SiteListChanges repairs(const KDPersonalList &stored);
};

} // namespace KD
