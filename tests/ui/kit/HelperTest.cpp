#include "KDHelper.h"
#include "KDLogLine.h"
#include "KDTitleBar.h"
#include "KdRegistry.h"
#include "KdTestSupport.h"
#include "KitTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <climits>
#include <gtest/gtest.h>

using namespace kdwin;

namespace {

KDHelper &helper()
{
    return *KDHelper::instance();
}

class ConfirmQuitTest : public ::testing::Test
{
protected:
    void SetUp() override { kittest::loadShippedTexts(); }

    struct Seen
    {
        QString message;
        QPoint position;
    };

    // Asks the question and answers it by clicking the named button of the
    // box (or of its title bar).
    static int ask(const std::u16string &text, const QRect &area, const char *buttonName,
                   Seen *seen = nullptr)
    {
        kittest::whenModalShown([=](QWidget *box) {
            if (seen) {
                seen->message = kdtest::child<QLabel>(box, "labelMain")->text();
                seen->position = box->pos();
            }
            QTest::mouseClick(kdtest::child<QPushButton>(box, buttonName), Qt::LeftButton);
        });
        return KDHelper::confirmQuit(text, area);
    }
};

TEST_F(ConfirmQuitTest, AsksTheQuitQuestionCentredOnTheArea)
{
    Seen seen;
    EXPECT_EQ(ask(u"", QRect(100, 100, 600, 400), "pushButtonYes", &seen), 1);
    EXPECT_EQ(seen.message, "Souhaitez-vous vraiment quitter ?");
    EXPECT_EQ(seen.position, QPoint(225, 200));

    EXPECT_EQ(
        ask(u"[b]Souhaitez-vous abandonner ?[bb]", QRect(0, 0, 351, 201), "pushButtonNo", &seen),
        -1);
    EXPECT_EQ(seen.message, "<b>Souhaitez-vous abandonner ?</b>");
    EXPECT_EQ(seen.position, QPoint(0, 0));

    EXPECT_EQ(ask(u"Quitter ?", QRect(0, 0, 800, 600), "pushButtonClose"), -1);
}

TEST(Helper, EmailSyntax)
{
    const struct
    {
        const char *text;
        bool valid;
    } cases[] = {
        {"jean.dupont@example.fr", true},
        {"A@B.CO", true},
        {"x+y_z%-1@sub.domaine-web.info", true},
        {"Marie@Exemple.COM", true},
        {"a@b.museum", false},  // top-level domain of six letters
        {"a@b.fr1", false},     // digits in the top-level domain
        {"a@localhost", false}, // no full stop after the at sign
        {"@example.fr", false}, // no local part
        {" a@b.fr", false},     // blank before
        {"a@b.fr ", false},     // blank after
        {"a b@c.fr", false},    // blank inside
        {"a@b.f", false},       // one-letter top-level domain
        {"a@@b.fr", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(helper().isValidEmail(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(Helper, CheckDigits)
{
    const struct
    {
        const char *code;
        int modulus;
        int offset;
        const char *result;
    } cases[] = {
        {"123456", 0, 5, "12345600"},   // no modulus: two zeros
        {"123456", 97, 13, "12345659"}, // 123456 mod 97 = 72, |72 - 13| = 59
        {"000100", 97, 13, "00010010"}, // 100 mod 97 = 3, |3 - 13| = 10
        {"000007", 97, 10, "00000703"}, // one digit gets a leading zero
        {"abc", 97, 13, "abc13"},       // not a number counts as 0
        {"", 97, 5, "05"},
        {"1", 97, INT_MIN, "12147483649"}, // no overflow whatever the constants
    };
    for (const auto &c : cases)
        EXPECT_EQ(helper().makeCheckCode(c.code, c.modulus, c.offset), c.result) << c.code;
}

TEST(Helper, RandomDigits)
{
    EXPECT_EQ(helper().generateRandomDigits(0), "");
    EXPECT_EQ(helper().generateRandomDigits(-3), "");
    EXPECT_EQ(helper().generateRandomDigits(6).size(), 6);
    const QString many = helper().generateRandomDigits(2000);
    ASSERT_EQ(many.size(), 2000);
    for (QChar c : many)
        ASSERT_TRUE(c >= '0' && c <= '9');
    for (char digit = '0'; digit <= '9'; ++digit)
        EXPECT_GT(many.count(QLatin1Char(digit)), 100) << digit;
    EXPECT_NE(helper().generateRandomDigits(32), helper().generateRandomDigits(32));
}

TEST(Helper, WindowsAccountNames)
{
    const struct
    {
        std::u16string name;
        int result;
    } cases[] = {
        {u"", 3},
        {u"a", 1},
        {u"abcdefghijklmnopqrstuv", 2}, // 22 characters
        {u"abcdefghijklmnopqrstu", 0},  // 21 characters
        {u"ab", 0},
        {u"Éloïse", 0},
        {u"José-María", 0},
        {u"Œdipe Æsop", 0},
        {u"jean paul", 0},
        {u"jean_paul", -1},
        {u"jean.paul", -1},
        {u"l'élève", -1},
        {u"a\tb", -1},
        {u"Łukasz", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(helper().checkWindowsAccountName(c.name), c.result)
            << QString::fromStdU16String(c.name).toStdString();
}

TEST(Helper, SpacesAndEmptiness)
{
    EXPECT_EQ(helper().simplifySpaces("  a    b  "), "a b");
    EXPECT_EQ(helper().simplifySpaces("a\t\tb   c"), "a\t\tb c");
    EXPECT_EQ(helper().simplifySpaces("\n a  b \t"), "a b");
    EXPECT_EQ(helper().simplifySpaces("   "), "");
    EXPECT_TRUE(helper().isNotEmpty("x"));
    EXPECT_FALSE(helper().isNotEmpty(""));
}

TEST(Helper, Elision)
{
    QLabel label;
    label.setFont(QFont("Arial", 10));
    label.resize(100, 20);
    const QFontMetrics metrics = label.fontMetrics();

    EXPECT_EQ(helper().elideText("", &label), "");
    EXPECT_EQ(helper().elideText("Léa", &label), "Léa");

    const QString name = "Marie-Charlotte de la Fontaine-Dupont";
    ASSERT_GE(metrics.horizontalAdvance(name), 100);
    const QString elided = helper().elideText(name, &label);
    ASSERT_TRUE(elided.endsWith("..."));
    const QString kept = elided.chopped(3);
    EXPECT_TRUE(name.startsWith(kept));
    const int average = metrics.horizontalAdvance(name) / name.size();
    const int first = (100 - metrics.horizontalAdvance("...")) / average;
    const bool firstFits = metrics.horizontalAdvance(name.left(first) + "...") < 100;
    EXPECT_EQ(kept.size(), firstFits ? first : first - 1);

    label.resize(0, 20);
    EXPECT_EQ(helper().elideText(name, &label), name) << "a widget without width";
}

TEST(Helper, ToolTipStyleAndBrowsers)
{
    EXPECT_EQ(helper().getToolTipStyleSheet(),
              "QToolTip{color:rgb(0,0,0);background-color:rgb(255,255,255);}");
    const auto names = helper().getBrowserProcessNames();
    ASSERT_EQ(names.size(), 57u);
    EXPECT_EQ(names.front(), u"iexplore.exe");
    EXPECT_EQ(names[19], u"crazy browser.exe");
    EXPECT_EQ(names[29], u"lobo.jar");
    EXPECT_EQ(names[55], u"zodiruzavade7.exe");
    EXPECT_EQ(names.back(), u"msedge.exe");
}

// The parent's address as the installer records it in the machine registry.
class StoredEmailTest : public ::testing::Test
{
protected:
    static constexpr const char16_t *kKey
        = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\rador";

    void setElevated(bool elevated)
    {
        QFile file(root.path() + "/system.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(elevated ? "{\"elevated\": true}" : "{\"elevated\": false}");
    }

    // Stores a value in the 32-bit view, as the installer does.
    void store(const std::u16string &name, DWORD type, const QByteArray &data)
    {
        setElevated(true);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0,
                                  KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key, nullptr),
                  0);
        ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, type,
                                 reinterpret_cast<const BYTE *>(data.constData()),
                                 static_cast<DWORD>(data.size())),
                  0);
        RegCloseKey(key);
        setElevated(false);
    }
    static QByteArray sz(const std::u16string &text, bool withNul = true)
    {
        return QByteArray(reinterpret_cast<const char *>(text.c_str()),
                          static_cast<int>((text.size() + (withNul ? 1 : 0)) * 2));
    }

    kdtest::ScopedRoot root;
};

TEST_F(StoredEmailTest, ReadWithoutAdministratorRights)
{
    EXPECT_EQ(helper().getStoredEmail(), "") << "no key yet";
    store(u"EmailAddress", REG_SZ, sz(u"parent@exemple.fr"));
    EXPECT_EQ(helper().getStoredEmail(), "parent@exemple.fr");
}

TEST_F(StoredEmailTest, MissingValueGivesAnEmptyText)
{
    store(u"InstallMode", REG_SZ, sz(u"1"));
    EXPECT_EQ(helper().getStoredEmail(), "");
}

TEST_F(StoredEmailTest, RegistryStringLimitsAndFailures)
{
    const std::u16string longest(255, u'x');
    store(u"Longest", REG_SZ, sz(longest));
    store(u"TooLong", REG_SZ, sz(std::u16string(256, u'y')));
    store(u"NoNul", REG_SZ, sz(u"abc", false));
    store(u"Embedded", REG_SZ, sz(std::u16string(u"ab\0cd", 5)));
    store(u"Number", REG_DWORD, QByteArray("\x41\x00\x42\x00", 4));

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ | KEY_WOW64_32KEY, &key), 0);
    QString result = "unchanged";
    EXPECT_TRUE(helper().readRegistryString(key, "Longest", result));
    EXPECT_EQ(result.toStdU16String(), longest);
    result = "unchanged";
    EXPECT_FALSE(helper().readRegistryString(key, "TooLong", result));
    EXPECT_EQ(result, "unchanged");
    EXPECT_FALSE(helper().readRegistryString(key, "Absent", result));
    EXPECT_EQ(result, "unchanged");
    EXPECT_TRUE(helper().readRegistryString(key, "NoNul", result));
    EXPECT_EQ(result, "abc");
    EXPECT_TRUE(helper().readRegistryString(key, "Embedded", result));
    EXPECT_EQ(result, "ab");
    EXPECT_TRUE(helper().readRegistryString(key, "Number", result)) << "the type is not checked";
    EXPECT_EQ(result, "AB");
    RegCloseKey(key);

    result = "unchanged";
    EXPECT_FALSE(helper().readRegistryString(nullptr, "Longest", result));
    EXPECT_EQ(result, "unchanged");
}

} // namespace
