// The site lists' rules without a widget: addresses through the normal form,
// the pattern and the list checks; the blocked pages an allowed domain
// covers; what a save sends against what is stored; and the repair of
// stored addresses. Expected values are written out by hand.
#include "KDSiteListRules.h"

#include <gtest/gtest.h>

namespace {

using KD::SiteListChanges;
using KD::SiteListRules;

// One item as the data manager is given it.
struct Item
{
    std::u16string url;
    bool allowed;
    bool add;
    bool operator==(const Item &o) const
    {
        return url == o.url && allowed == o.allowed && add == o.add;
    }
};

void PrintTo(const Item &item, std::ostream *out)
{
    *out << (item.add ? "add " : "remove ") << (item.allowed ? "allowed " : "blocked ")
         << QString::fromStdU16String(item.url).toStdString();
}

std::vector<Item> items(const SiteListChanges &changes)
{
    EXPECT_EQ(changes.allowed.size(), changes.urls.size());
    EXPECT_EQ(changes.add.size(), changes.urls.size());
    std::vector<Item> out;
    for (size_t i = 0; i < changes.urls.size(); ++i)
        out.push_back({changes.urls[i], changes.allowed[i], changes.add[i]});
    return out;
}

TEST(SiteListRules, AddressesThroughTheNormalFormAndTheChecks)
{
    const QStringList blocked{"jeux.example", "site.example/jeux"};
    const QStringList allowed{"ecole.example"};
    struct Case
    {
        QString text;
        bool typed;          // typed into a field (one trailing "/" goes first), else an edited row
        const char *refusal; // null: accepted
        QString kept;        // the address as it enters the list
    };
    const Case cases[] = {
        {"https://www.Site.example/", true, nullptr, "site.example"},
        {"http://WWW.site.example", true, nullptr, "site.example"},
        {"site.example/a/b/", true, nullptr, "site.example/a/b"},
        {"Sub.Site.example:8080/Path/page.html", true, nullptr,
         "sub.site.example:8080/path/page.html"},
        {"*.site.example", true, nullptr, "*.site.example"},
        {"site.example/a#top", true, nullptr, "site.example/a#top"},
        {"site.example/?q=https://autre.example", true, nullptr,
         "site.example/?q=https://autre.example"},
        {"site.example/?q=été", true, nullptr, "site.example/?q=été"},
        // Only the first backslash goes; the query takes the rest.
        {"site.example/?a=\\b\\c", true, nullptr, "site.example/?a=b\\c"},
        // A typed address loses one "/" before the pattern, an edited one none.
        {"site.example/", true, nullptr, "site.example"},
        {"site.example/", false, "ids_invalidURL", {}},
        {"site.example//", true, "ids_invalidURL", {}},
        {"  site.example", true, "ids_invalidURL", {}},
        {"HTTP://site.example", true, "ids_invalidURL", {}},
        {"ftp://site.example", true, "ids_invalidURL", {}},
        {"localhost", true, "ids_invalidURL", {}},
        {"école.example", true, "ids_invalidURL", {}},
        {"site.example/a b", true, "ids_invalidURL", {}},
        {"   ", true, "ids_emptyField", {}},
        {"https://www./", true, "ids_emptyField", {}},
        {"", false, "ids_emptyField", {}},
        // Already in a list, whichever list it is added to.
        {"https://www.Jeux.example", true, "ids_existBlackURL", {}},
        {"site.example/jeux", false, "ids_existBlackURL", {}},
        {"ecole.example/", true, "ids_existWhiteURL", {}},
        // Equal only when the normal forms are equal.
        {"site.example/jeux/x", true, nullptr, "site.example/jeux/x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const char *refusal = SiteListRules::refusal(c.text, c.typed, blocked, allowed);
        EXPECT_STREQ(refusal, c.refusal);
        if (!c.refusal) {
            EXPECT_EQ(SiteListRules::listForm(c.text, c.typed), c.kept);
        }
    }
    // The normal form alone drops every trailing slash and one backslash.
    EXPECT_EQ(SiteListRules::normalizeURL(" HTTPS://www.A.example\\p\\q/// "), "a.examplep\\q");
}

TEST(SiteListRules, LongInputIsDecidedWithoutACrash)
{
    QString dotted;
    for (int i = 0; i < 10000; ++i)
        dotted += QStringLiteral("a.");
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("x.example/") + QString(20000, QLatin1Char('a')), true},
        {QString(20000, QLatin1Char('a')), false},
        {QStringLiteral("x.example/?") + QString(20000, QLatin1Char('.')), true},
        {dotted, false},
        {dotted + QStringLiteral("fr"), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SiteListRules::checkURLFormat(c.first), c.second)
            << c.first.left(20).toStdString();
}

TEST(SiteListRules, AnAllowedDomainCoversItsBlockedPages)
{
    const QStringList blocked{"a.example",        "jeux.site.example", "site.example",
                              "site.example/a/b", "site.example/jeux", "site.examples/x"};
    struct Case
    {
        QString allowed;
        QStringList kept;
    };
    const Case cases[] = {
        {"site.example", {"a.example", "jeux.site.example", "site.examples/x"}},
        // A page names no whole domain: it covers nothing, itself included.
        {"site.example/jeux", blocked},
        {"jeux.site.example",
         {"a.example", "site.example", "site.example/a/b", "site.example/jeux", "site.examples/x"}},
        {"autre.example", blocked},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.allowed.toStdString());
        EXPECT_EQ(SiteListRules::uncovered(c.allowed, blocked), c.kept);
        EXPECT_EQ(SiteListRules::coversAny(c.allowed, blocked), c.kept.size() != blocked.size());
    }
    // Hosts compare as they are kept, case and all.
    EXPECT_FALSE(SiteListRules::covers("site.example", "Site.example/jeux"));
    EXPECT_FALSE(SiteListRules::coversAny("site.example", {}));
}

TEST(SiteListRules, StoredListsSplitAndMapBack)
{
    const KDPersonalList stored{
        {u"b.example", 0}, {u"a.example", 1}, {u"c.example", 2}, {u"d.example", 0}};
    QStringList blocked{"left.over"};
    QStringList allowed{"left.over"};
    SiteListRules::split(stored, blocked, allowed);
    EXPECT_EQ(blocked, (QStringList{"b.example", "d.example"}));
    EXPECT_EQ(allowed, (QStringList{"a.example", "c.example"}));
    // Any flag but 0 is allowed; the lists map back with 1.
    EXPECT_EQ(SiteListRules::currentMap(blocked, allowed),
              (KDPersonalList{
                  {u"a.example", 1}, {u"b.example", 0}, {u"c.example", 1}, {u"d.example", 0}}));
    // An address in both lists (which the checks never let happen) is allowed.
    EXPECT_EQ(SiteListRules::currentMap({"x.example", "x.example"}, {"x.example"}),
              (KDPersonalList{{u"x.example", 1}}));
}

TEST(SiteListRules, ASaveSendsOnlyTheDifferences)
{
    const KDPersonalList stored{{u"a.example", 0},
                                {u"b.example", 0},
                                {u"c.example", 1},
                                {u"d.example", 1},
                                {u"e.example", 2}};
    struct Case
    {
        const char *what;
        KDPersonalList current;
        std::vector<Item> sent;
    };
    const Case cases[] = {
        {"nothing changed", stored, {}},
        // Another non-zero flag is still allowed: no move.
        {"the same lists as shown",
         SiteListRules::currentMap({"a.example", "b.example"},
                                   {"c.example", "d.example", "e.example"}),
         {}},
        {"removals in address order",
         {{u"b.example", 0}, {u"d.example", 1}, {u"e.example", 2}},
         {{u"a.example", false, false}, {u"c.example", true, false}}},
        {"additions after the stored entries",
         {{u"0.example", 1},
          {u"a.example", 0},
          {u"b.example", 0},
          {u"c.example", 1},
          {u"d.example", 1},
          {u"e.example", 2},
          {u"z.example", 0}},
         {{u"0.example", true, true}, {u"z.example", false, true}}},
        {"a move is a removal from the old list then an addition to the new",
         {{u"a.example", 1},
          {u"b.example", 0},
          {u"c.example", 0},
          {u"d.example", 1},
          {u"e.example", 0}},
         {{u"a.example", false, false},
          {u"a.example", true, true},
          {u"c.example", true, false},
          {u"c.example", false, true},
          {u"e.example", true, false},
          {u"e.example", false, true}}},
        {"everything at once",
         {{u"a.example", 1}, {u"c.example", 1}, {u"shop.example", 0}},
         {{u"a.example", false, false},
          {u"a.example", true, true},
          {u"b.example", false, false},
          {u"d.example", true, false},
          {u"e.example", true, false},
          {u"shop.example", false, true}}},
        {"everything removed",
         {},
         {{u"a.example", false, false},
          {u"b.example", false, false},
          {u"c.example", true, false},
          {u"d.example", true, false},
          {u"e.example", true, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(items(SiteListRules::changesToSave(stored, c.current)), c.sent);
    }
    // From nothing stored, every address is added in map order.
    EXPECT_EQ(items(SiteListRules::changesToSave({}, {{u"b.example", 1}, {u"a.example", 0}})),
              (std::vector<Item>{{u"a.example", false, true}, {u"b.example", true, true}}));
}

TEST(SiteListRules, StoredAddressesAreRepaired)
{
    struct Case
    {
        const char *what;
        KDPersonalList stored;
        std::vector<Item> sent;
    };
    const Case cases[] = {
        {"nothing to repair", {{u"a.example", 0}, {u"b.example/p", 1}, {u"", 0}}, {}},
        {"a trailing slash and an anchor, each in its own list",
         {{u"a.example/", 0}, {u"b.example#top", 1}, {u"c.example", 1}},
         {{u"a.example/", false, false},
          {u"a.example", false, true},
          {u"b.example#top", true, false},
          {u"b.example", true, true}}},
        // One slash goes; what is left is repaired again on a later pass.
        {"two trailing slashes",
         {{u"a.example//", 1}},
         {{u"a.example//", true, false}, {u"a.example/", true, true}}},
        // The slash goes first, then the cut: the stored address is removed twice.
        {"both at once",
         {{u"a.example/p#x/", 2}},
         {{u"a.example/p#x/", true, false},
          {u"a.example/p#x", true, true},
          {u"a.example/p#x/", true, false},
          {u"a.example/p", true, true}}},
        {"the first anchor cuts",
         {{u"a.example/#x#y", 0}},
         {{u"a.example/#x#y", false, false}, {u"a.example/", false, true}}},
        {"a lone slash", {{u"/", 0}}, {{u"/", false, false}, {u"", false, true}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(items(SiteListRules::repairs(c.stored)), c.sent);
    }
}

} // namespace
