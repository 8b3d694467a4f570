/*
 * Reads one XML document into a two-level table and answers text lookups from it. loadAllText gets
 * its path from sourceFor, walks the elements as a stream and stores a group's texts when the
 * group's end tag arrives; getText then searches that table. getCommonText and KD::commonText are
 * short ways into getText with a fixed group. They all work on the single object behind
 * getInstance, so a lookup made before loadAllText has run finds nothing.
 */
#include "KDLanguage.h"

#include "KDLogLine.h"

#include <QBuffer>
#include <QFile>
#include <QXmlStreamReader>

namespace {

QString &sourceOverride()
{
    static QString path;
    return path;
}

QString sourceFor(const QString &language)
{
    if (!sourceOverride().isEmpty())
        return sourceOverride();
    if (language == QLatin1String("French"))
        return QStringLiteral(":/KDFrench.xml");
    return QString();
}

// Whether an element stands for a group is decided by its name alone.
bool isGroupName(const QStringRef &name)
{
    // The two letters count anywhere in the name, in capitals only. A text's key must not contain
    // them: it would open a new group and drop the texts gathered so far.
    return name.contains(QLatin1String("KD"));
}

} // namespace

namespace KD {
namespace testing {
void setLanguageSource(const QString &path)
{
    sourceOverride() = path;
}
} // namespace testing
} // namespace KD

KDLanguage::KDLanguage() : language(QStringLiteral("French")) {}

KDLanguage *KDLanguage::getInstance()
{
    static KDLanguage instance;
    return &instance;
}

bool KDLanguage::loadAllText()
{
    KDLogLine::trace() << "KDLanguage::loadAllText"
                       << " IN";
    texts.clear();

    QFile file(sourceFor(language));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString content = QString::fromUtf8(file.readAll());
        file.close();
        KDLogLine::debug() << "Load all original textes";

        QByteArray bytes = content.toUtf8();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(&buffer);

        QString groupName;
        QMap<QString, QString> group;
        while (!reader.atEnd() && !reader.hasError()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (isGroupName(reader.name())) {
                    groupName = reader.name().toString();
                    group.clear();
                } else {
                    const QString key = reader.name().toString();
                    // Reads up to and including the key's own end tag, so the loop meets no end
                    // tag of a text. A nested element inside a text is an error and ends the load.
                    const QString text = reader.readElementText();
                    if (!reader.hasError())
                        group.insert(key, text);
                }
            } else if (token == QXmlStreamReader::EndElement && isGroupName(reader.name())) {
                // Inserting into a multimap adds an entry beside an older one of the same name.
                // Within one group, a repeated key keeps its last text.
                texts.insert(groupName, group);
            }
        }
        // Groups completed before the error stay in the table although the answer is false.
        if (reader.hasError()) {
            KDLogLine::debug() << "xmlFile parse error" << reader.errorString().toStdU16String();
            return false;
        }
        reader.clear();
    }

    KDLogLine::trace() << "KDLanguage::loadAllText"
                       << " OUT";
    return true;
}

QString KDLanguage::getCommonText(const QString &key) const
{
    return getText(QStringLiteral("KDCommonStrings"), key);
}

QString KDLanguage::getText(const QString &group, const QString &key) const
{
    // constFind lands on the newest entry of the group, and its older entries follow directly, so
    // the walk ends at the first other name.
    for (auto it = texts.constFind(group); it != texts.constEnd() && it.key() == group; ++it) {
        const auto found = it.value().constFind(key);
        if (found != it.value().constEnd())
            return found.value();
    }
    return QString();
}

QString KD::commonText(const char *key)
{
    return KDLanguage::getInstance()->getCommonText(QLatin1String(key));
}
