// The site report's body without its dialog: JSON escapes, the characters
// the request's code page cannot carry, and the longest body.
#include "KDSiteReport.h"
#include "KDWinRegistry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

TEST(SiteReport, EscapesWhatJsonAndTheCodePageCannotCarry)
{
    const struct
    {
        const char *value;
        const char *content;
    } cases[] = {
        {"a\"b\\c", "a\\\"b\\\\c"},
        {"\b\f\n\r\t\x01", "\\b\\f\\n\\r\\t\\u0001"},
        {"été €", "été €"},           // Windows-1252 carries them
        {"łódź", "\\u0142ód\\u017a"}, // ó fits, ł and ź do not
    };
    for (const auto &c : cases)
        EXPECT_EQ(KD::SiteReport::jsonStringContent(QString::fromUtf8(c.value)),
                  QString::fromUtf8(c.content))
            << c.value;
}

TEST(SiteReport, TheBodyIsJsonNamingTheMachineOrEmptyWhenTooLong)
{
    const QString body = KD::SiteReport::body("01.02.2024", "http://a\"b.fr", "Jeux");
    const QJsonObject object = QJsonDocument::fromJson(body.toUtf8()).object();
    EXPECT_EQ(object.value("iduser").toString().toStdString(), KD::WinHelper::getMachineGuid());
    EXPECT_EQ(object.value("date").toString(), "01.02.2024");
    EXPECT_EQ(object.value("url").toString(), "http://a\"b.fr");
    EXPECT_EQ(object.value("category").toString(), "Jeux");

    const int room = KD::SiteReport::MaxBodyLength - body.size() + int(strlen("http://a\\\"b.fr"));
    const QString longest(room, 'x');
    EXPECT_EQ(KD::SiteReport::body("01.02.2024", longest, "Jeux").size(),
              KD::SiteReport::MaxBodyLength);
    EXPECT_EQ(KD::SiteReport::body("01.02.2024", longest + "x", "Jeux"), "");
}

} // namespace
