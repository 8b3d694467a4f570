/*
 * Exercises the kit's shared helper object: the quit question, the address and account-name
 * checks, check digits, random digits, space folding, elision and two fixed lists. The rule-like
 * functions are driven by tables of input and expected result, and a failing row is identified by
 * its input. The quit question blocks in its own event loop, so its fixture arms a click before
 * asking and gets the answer back as a return value. The other tests call the helper directly and
 * need no fixture.
 */
#include "KDHelper.h"
#include "KDLogLine.h"
#include "KDTitleBar.h"
#include "KdTestSupport.h"
#include "KitTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <climits>
#include <gtest/gtest.h>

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
        // The click has to be armed before the question is asked: confirmQuit returns only once
        // the box is answered, and the polling timer behind whenModalShown fires inside the box's
        // event loop. Capturing the pointers by value is enough, because what they point to
        // belongs to callers still waiting for this function.
        kittest::whenModalShown([=](QWidget *box) {
            // Text and position are read before the click, while the box is still open.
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
    // An empty text makes the box fall back on the standard question.
    EXPECT_EQ(ask(u"", QRect(100, 100, 600, 400), "pushButtonYes", &seen), 1);
    EXPECT_EQ(seen.message, "Souhaitez-vous vraiment quitter ?");
    // The position fits a box of 350 by 200: 100 + (600 - 350) / 2 = 225 across and 100 + (400 -
    // 200) / 2 = 200 down.
    EXPECT_EQ(seen.position, QPoint(225, 200));

    // An area one pixel larger than the box each way leaves 1 / 2 = 0 after integer division, so
    // the box sits on the area's corner. The bracket marks [b] and [bb] have to come out as an
    // opening and a closing bold tag.
    EXPECT_EQ(
        ask(u"[b]Souhaitez-vous abandonner ?[bb]", QRect(0, 0, 351, 201), "pushButtonNo", &seen),
        -1);
    EXPECT_EQ(seen.message, "<b>Souhaitez-vous abandonner ?</b>");
    EXPECT_EQ(seen.position, QPoint(0, 0));

    // Closing the box from its title bar counts as a refusal, the same -1 as the No button.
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
    // The result is the code as given, leading zeros included, followed by |code mod modulus -
    // offset| in at least two digits. In the third row that is |7 mod 97 - 10| = 3, written "03".
    // In the last row 1 + 2147483648 = 2147483649 is more than a 32-bit int can hold, so the
    // difference has to be taken in a wider type.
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
    // A negative count behaves like zero instead of reaching a size or a loop bound.
    EXPECT_EQ(helper().generateRandomDigits(-3), "");
    EXPECT_EQ(helper().generateRandomDigits(6).size(), 6);
    const QString many = helper().generateRandomDigits(2000);
    ASSERT_EQ(many.size(), 2000);
    for (QChar c : many)
        ASSERT_TRUE(c >= '0' && c <= '9');
    // An even spread gives about 200 of each digit in 2000, with a standard deviation near 13, so
    // a floor of 100 practically never fails by chance yet catches a digit that is missing or
    // rare.
    for (char digit = '0'; digit <= '9'; ++digit)
        EXPECT_GT(many.count(QLatin1Char(digit)), 100) << digit;
    EXPECT_NE(helper().generateRandomDigits(32), helper().generateRandomDigits(32));
}

TEST(Helper, WindowsAccountNames)
{
    // The codes seen here are 0 for accepted, 3 for empty, 1 for a single character, 2 for more
    // than 21 characters and -1 for a character that is not allowed. Not every letter passes: Œ
    // and Æ do, Ł does not.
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
    // Only runs of spaces shrink to one; tabs between words stay as they are. At the two ends tabs
    // and line breaks go as well, as the next case shows.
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
    // The name must be too wide for the label, otherwise nothing would be elided and the checks
    // below would prove nothing.
    ASSERT_GE(metrics.horizontalAdvance(name), 100);
    const QString elided = helper().elideText(name, &label);
    ASSERT_TRUE(elided.endsWith("..."));
    const QString kept = elided.chopped(3);
    EXPECT_TRUE(name.startsWith(kept));
    // The expected length is computed from the font in use, since widths differ between machines.
    // The first guess divides the room left beside the dots by the average character width: a
    // 222-pixel name of 37 characters averages 6, and with 9-pixel dots (100 - 9) / 6 gives 15. If
    // those 15 characters and the dots do not stay under 100 pixels, one character fewer is kept.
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
    // Stops the test on a wrong size, because the indexes below, up to 55, would otherwise read
    // past the end.
    ASSERT_EQ(names.size(), 57u);
    EXPECT_EQ(names.front(), u"iexplore.exe");
    EXPECT_EQ(names[19], u"crazy browser.exe");
    EXPECT_EQ(names[29], u"lobo.jar");
    EXPECT_EQ(names[55], u"zodiruzavade7.exe");
    EXPECT_EQ(names.back(), u"msedge.exe");
}

} // namespace
