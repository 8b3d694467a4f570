// The simulated service's protection levels block what the program's texts
// tell the parent they block: each level's description, read from the
// shipped French texts, against the category groups the level locks.
#include "SimFixture.h"

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <set>

namespace {

QString commonText(const QString &key)
{
    QFile file(QStringLiteral(KD_FIXTURES_DIR "/../../resources/KDFrench.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == key)
            return xml.readElementText();
    }
    return QString();
}

// The groups whose name starts with the term, or the group of the category
// so named; empty when nothing is so named.
std::set<int32_t> groupsNamed(const QString &term)
{
    std::set<int32_t> found;
    for (const KDCategoryGroupRecord &group : kdsim::defaultCategoryTree()) {
        if (QString::fromStdU16String(group.name).startsWith(term, Qt::CaseInsensitive))
            found.insert(group.id);
        for (const KDCategoryRecord &category : group.subCategories)
            if (QString::fromStdU16String(category.name).compare(term, Qt::CaseInsensitive) == 0)
                found.insert(group.id);
    }
    return found;
}

// What a description says is blocked: the bold list after "[b]", or every
// group; nothing when it names no list.
std::set<int32_t> blockedBy(const QString &description)
{
    const int bold = description.indexOf(QStringLiteral("[b]"));
    if (bold < 0)
        return {};
    QString list = description.mid(bold + 3);
    list.chop(list.endsWith(QLatin1Char('.')) ? 1 : 0);
    std::set<int32_t> groups;
    if (list == QStringLiteral("toutes les autres catégories sont bloquées")) {
        for (const KDCategoryGroupRecord &group : kdsim::defaultCategoryTree())
            groups.insert(group.id);
        return groups;
    }
    list.remove(QStringLiteral(" sont bloqués"));
    list.replace(QStringLiteral(" et "), QStringLiteral(", "));
    for (const QString &term : list.split(QStringLiteral(", "))) {
        const std::set<int32_t> named = groupsNamed(term);
        EXPECT_FALSE(named.empty())
            << "no category group is called \"" << term.toStdString() << "\"";
        groups.insert(named.begin(), named.end());
    }
    return groups;
}

} // namespace

TEST(SimLevelPresets, EachLevelBlocksWhatItsDescriptionSays)
{
    struct Level
    {
        uint8_t level;
        const char *key;
    };
    const Level levels[] = {
        {1, "ids_profileChildDescription"},       {5, "ids_profileChild6Description"},
        {2, "ids_profilePreTeenagerDescription"}, {3, "ids_profileTeenagerDescription"},
        {4, "ids_profileAdultDescription"},       {6, "ids_profileCustomDescription"},
        {7, "ids_profileParentDescription"},
    };
    for (const Level &l : levels) {
        const QString description = commonText(QLatin1String(l.key));
        SCOPED_TRACE(description.toStdString());
        ASSERT_FALSE(description.isEmpty()) << l.key;
        EXPECT_EQ(kdsim::levelBlockedGroups(l.level), blockedBy(description))
            << "level " << int(l.level);
    }
}
