// The shared name and password rules as tables: what each screen's policy
// does with an empty text, a space and the length bounds, the strength
// grades, the confirmation rules, and the two name comparisons kept apart.
// Failures name the case, never the password.
#include "ChildTestSupport.h"
#include "KDDataManager.h"
#include "KDPasswordRules.h"
#include "KDProfileNameRules.h"
#include "KDVerdictLooks.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

using Rules = KDPasswordRules;
using V = KDPasswordRules::Verdict;
using Names = KDProfileNameRules;

// Fixture for the password tests that need the texts loaded. The confirmation and style tests
// below look up no text and use plain TEST.
class PasswordRules : public ::testing::Test
{
protected:
    void SetUp() override { childtest::prepare(); }
};

// The rows fix the order of the checks: empty, then space, then length, then grade. A single " "
// is also too short, yet it must give Space. Only newPasswordPolicy() has no separate empty case,
// so "" falls through to Length there.
TEST_F(PasswordRules, EachScreensPolicyDecidesInOrder)
{
    // Four no-break spaces (U+00A0). The policy does not count them as spaces, so they reach the
    // length check, just meet the minimum of 4 and are graded Low.
    const QString nbsp4(4, QChar(0x00a0));
    const struct
    {
        const char *label;
        Rules::Policy policy;
        QString password;
        // The verdict alone does not tell whether a password passes: Empty is accepted by
        // accountTabPolicy(false) and refused by accountTabPolicy(true). Both are therefore
        // expected separately.
        V verdict;
        bool accepted;
        // An empty key goes with an empty password that is accepted. ids_passwordTooShort also
        // covers 21 characters, because its text names both bounds, 4 and 20.
        const char *key;
    } cases[] = {
        {"wizard empty", Rules::wizardPolicy(), "", V::Empty, false, "ids_passwordLoginInEmpty"},
        {"wizard space inside", Rules::wizardPolicy(), "ab cd", V::Space, false,
         "ids_passwordLoginIncorrect"},
        {"wizard one space before length", Rules::wizardPolicy(), " ", V::Space, false,
         "ids_passwordLoginIncorrect"},
        {"wizard 3", Rules::wizardPolicy(), "abc", V::Length, false, "ids_passwordTooShort"},
        {"wizard 4", Rules::wizardPolicy(), "abcd", V::Low, true, "ids_passwordLow"},
        {"wizard 5", Rules::wizardPolicy(), "abcde", V::Low, true, "ids_passwordLow"},
        {"wizard 6", Rules::wizardPolicy(), "abcdef", V::Average, true, "ids_passwordAverage"},
        {"wizard 9", Rules::wizardPolicy(), QString(9, 'x'), V::Average, true,
         "ids_passwordAverage"},
        {"wizard 10", Rules::wizardPolicy(), QString(10, 'x'), V::Strong, true,
         "ids_passwordStrong"},
        {"wizard 20", Rules::wizardPolicy(), QString(20, 'x'), V::Strong, true,
         "ids_passwordStrong"},
        {"wizard 21", Rules::wizardPolicy(), QString(21, 'x'), V::Length, false,
         "ids_passwordTooShort"},
        {"wizard no-break spaces are no spaces", Rules::wizardPolicy(), nbsp4, V::Low, true,
         "ids_passwordLow"},
        {"wizard counts code units", Rules::wizardPolicy(), QString::fromUtf8("😀😀"), V::Low, true,
         "ids_passwordLow"},
        {"tab empty", Rules::accountTabPolicy(false), "", V::Empty, true, ""},
        {"tab empty required", Rules::accountTabPolicy(true), "", V::Empty, false,
         "ids_cannotEmpty"},
        {"tab spaces only", Rules::accountTabPolicy(false), "    ", V::Space, false,
         "ids_passwordLoginIncorrect"},
        {"tab 21", Rules::accountTabPolicy(false), QString(21, 'x'), V::Length, false,
         "ids_passwordTooShort"},
        {"editor empty", Rules::parentEditorPolicy(), "", V::Empty, true, ""},
        {"editor space", Rules::parentEditorPolicy(), "    ", V::Space, false,
         "ids_passwordIncorrect"},
        {"editor no upper bound", Rules::parentEditorPolicy(), QString(21, 'x'), V::Strong, true,
         "ids_passwordStrong"},
        {"new empty is too short", Rules::newPasswordPolicy(), "", V::Length, false,
         "ids_passwordTooShort"},
        {"new space", Rules::newPasswordPolicy(), "a b", V::Space, false,
         "ids_passwordLoginIncorrect"},
        {"new no upper bound", Rules::newPasswordPolicy(), QString(25, 'x'), V::Strong, true,
         "ids_passwordStrong"},
    };
    for (const auto &c : cases) {
        // Length is counted in UTF-16 code units: two emoji are two surrogate pairs, so 4 units,
        // which is enough for Low. Grades change between 5 and 6 units and between 9 and 10.
        const Rules::Result result = Rules::evaluate(c.password, c.policy);
        EXPECT_EQ(result.verdict, c.verdict) << c.label;
        EXPECT_EQ(result.accepted, c.accepted) << c.label;
        EXPECT_EQ(result.key, QLatin1String(c.key)) << c.label;
        // A refusal gives 3 whatever the verdict, an accepted Low gives 16 and other accepted
        // results give 6. "tab empty" therefore expects 6, although its verdict is Empty.
        EXPECT_EQ(result.colour(), !c.accepted ? 3 : c.verdict == V::Low ? 16 : 6) << c.label;
    }
}

TEST_F(PasswordRules, TextsComeFromTheCommonGroup)
{
    using childtest::common;
    // Follows the whole path a screen takes, from password to key to displayed text, so a key
    // missing from the language file shows up here and not in the table above.
    EXPECT_EQ(KDVerdictLooks::text(Rules::evaluate("abcd", Rules::wizardPolicy()).key),
              "Niveau faible");
    EXPECT_EQ(KDVerdictLooks::text(Rules::evaluate("abcdefg", Rules::wizardPolicy()).key),
              "Niveau moyen");
    EXPECT_EQ(KDVerdictLooks::text(Rules::evaluate(QString(12, 'x'), Rules::wizardPolicy()).key),
              "Niveau fort");
    EXPECT_EQ(KDVerdictLooks::text(Rules::evaluate("ab", Rules::wizardPolicy()).key),
              QString::fromUtf8("Le mot de passe doit contenir de 4 à 20 caractères"));
    // Five characters satisfy the length rule, so only the spaces can cause this refusal.
    EXPECT_EQ(KDVerdictLooks::text(Rules::evaluate("a b c", Rules::wizardPolicy()).key),
              "Le mot de passe n'est pas correct.");
    // The wizard's key for an empty password has no text: the label goes blank.
    EXPECT_TRUE(KDVerdictLooks::text(Rules::evaluate("", Rules::wizardPolicy()).key).isEmpty());
    EXPECT_EQ(common("ids_validated"), QString::fromUtf8("Validé"));
    EXPECT_EQ(Rules::matchKey(true), "ids_validated");
    EXPECT_EQ(Rules::matchKey(false), "ids_passwordNotMatch");
}

// Each rule narrows the one before: Exact wants identical texts, NonEmpty also refuses two empty
// ones, and NonBlank also refuses texts made of blanks alone.
TEST(PasswordConfirmation, RulesTable)
{
    using M = Rules::MatchRule;
    // Here no-break spaces do count as blank: the same four characters that wizardPolicy() accepts
    // are refused by NonBlank. " a " passes because a letter remains.
    const QString nbsp4(4, QChar(0x00a0));
    const struct
    {
        const char *label;
        QString password, confirmation;
        bool exact, nonEmpty, nonBlank;
    } cases[] = {
        {"equal", "abcd", "abcd", true, true, true},
        {"letter case differs", "abcd", "abcD", false, false, false},
        {"confirmation longer", "abcd", "abcde", false, false, false},
        {"both empty", "", "", true, false, false},
        {"confirmation empty", "abcd", "", false, false, false},
        {"no-break spaces only", nbsp4, nbsp4, true, true, false},
        {"spaces around a letter", " a ", " a ", true, true, true},
        {"trailing space differs", "abcd", "abcd ", false, false, false},
    };
    // Every pair goes through all three rules, so a row shows at which rule its answer changes.
    for (const auto &c : cases) {
        EXPECT_EQ(Rules::confirmationMatches(c.password, c.confirmation, M::Exact), c.exact)
            << c.label;
        EXPECT_EQ(Rules::confirmationMatches(c.password, c.confirmation, M::NonEmpty), c.nonEmpty)
            << c.label;
        EXPECT_EQ(Rules::confirmationMatches(c.password, c.confirmation, M::NonBlank), c.nonBlank)
            << c.label;
    }
}

TEST(PasswordRulesStyle, VerdictColoursNameTheirOwnLabel)
{
    QLabel level;
    // The name has to be set before the colour, because it becomes part of the style sheet's
    // selector. That selector keeps the colour from spreading to child widgets.
    level.setObjectName("labelLevel");
    KDVerdictLooks::setTextColour(&level, Rules::AcceptedColour);
    EXPECT_EQ(level.styleSheet(), "QLabel#labelLevel{color:rgb(63,180,152);}");
    QLabel frame;
    frame.setObjectName("labelBorderPassword");
    // The frame is coloured through its background, unlike the text label above, whose sheet sets
    // color.
    KDVerdictLooks::setFrameColour(&frame, Rules::RefusedColour);
    EXPECT_EQ(frame.styleSheet(), "QLabel#labelBorderPassword{background-color:rgb(228,33,33);}");
}

class NameRules : public ::testing::Test
{
protected:
    void SetUp() override { childtest::prepare(); }
};

TEST_F(NameRules, WizardChecksInOrder)
{
    // "SALON" differs from the typed "Salon" only in ASCII case and so blocks it. The lower-case
    // "été" does not block "Été", as this comparison leaves accented letters unfolded.
    const QStringList others{"SALON", QString::fromUtf8("été"), "Parent"};
    const struct
    {
        QString typed;
        bool accepted;
        const char *key;
        // The cleaned name is handed back even on refusal: " salon  " returns "salon". Only spaces
        // are trimmed and collapsed; a tab stays in the name and makes it incorrect.
        QString name;
    } cases[] = {
        {"  Petit   Chat ", true, "", "Petit Chat"},
        {"Salon", false, "ids_nameExisted", "Salon"},
        {" salon  ", false, "ids_nameExisted", "salon"},
        {QString::fromUtf8("Été"), true, "", QString::fromUtf8("Été")},
        {"Petit_Chat", false, "ids_nameIncorrect", "Petit_Chat"},
        {"Petit-Chat", true, "", "Petit-Chat"},
        {QString::fromUtf8("Noël"), true, "", QString::fromUtf8("Noël")},
        {"Petit\tChat", false, "ids_nameIncorrect", "Petit\tChat"},
        {"A", false, "ids_nameTooShort", "A"},
        {"   ", false, "ids_cannotEmpty", ""},
        {"", false, "ids_cannotEmpty", ""},
        {QString(21, 'a'), true, "", QString(21, 'a')},
        {QString(22, 'a'), false, "ids_nameTooLong", QString(22, 'a')},
    };
    for (const auto &c : cases) {
        // Length is judged after cleaning, so "   " becomes "" and reports ids_cannotEmpty rather
        // than ids_nameTooShort. The upper bound is 21 characters: 21 pass and 22 are too long.
        const Names::Result result
            = Names::check(c.typed, others, Names::Comparison::AsciiCaseFolded);
        EXPECT_EQ(result.accepted, c.accepted) << c.typed.toStdString();
        EXPECT_EQ(result.key, QLatin1String(c.key)) << c.typed.toStdString();
        EXPECT_EQ(result.name, c.name) << c.typed.toStdString();
    }
    EXPECT_EQ(
        KDVerdictLooks::text(Names::check("Salon", others, Names::Comparison::AsciiCaseFolded).key),
        QString::fromUtf8("Ce nom existe déjà"));
    EXPECT_EQ(
        KDVerdictLooks::text(Names::check("a_b", others, Names::Comparison::AsciiCaseFolded).key),
        QString::fromUtf8("Les caractères spéciaux ne sont pas acceptés"));
}

// AsciiCaseFolded folds only A to Z, so "Noël" and "NOËL" differ by their Ë; CaseInsensitive folds
// accented letters too. Neither ignores the accent itself: "Noel" never equals "Noël".
TEST_F(NameRules, TwoComparisonsStayApart)
{
    using C = Names::Comparison;
    const struct
    {
        const char *a, *b;
        bool ascii, full;
    } cases[] = {
        {"Salon", "SALON", true, true},
        {"Été", "été", false, true},
        {"élodie", "Élodie", false, true},
        {"Noël", "NOËL", false, true},
        {"Noel", "Noël", false, false},
        {"Mia", "Mia ", false, false},
        {"", "", true, true},
    };
    for (const auto &c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        // sameName() compares the texts as given, so "Mia" and "Mia " differ. Stripping spaces is
        // the work of check(), which callers with typed names rely on.
        EXPECT_EQ(Names::sameName(a, b, C::AsciiCaseFolded), c.ascii) << c.a << " / " << c.b;
        EXPECT_EQ(Names::sameName(a, b, C::CaseInsensitive), c.full) << c.a << " / " << c.b;
    }
    const QStringList others{QString::fromUtf8("été")};
    // The same typed name against the same list gives opposite answers, so swapping the comparison
    // in a screen changes which names it accepts.
    EXPECT_TRUE(Names::check(QString::fromUtf8("Été"), others, C::AsciiCaseFolded).accepted);
    EXPECT_EQ(Names::check(QString::fromUtf8("Été"), others, C::CaseInsensitive).key,
              "ids_nameExisted");
}

TEST_F(NameRules, CachedNamesLeaveOutTheProfileItself)
{
    KDClientData &cache = KDDataManager::instance()->clientData();
    // The cache belongs to the shared data manager, so it is emptied first to drop profiles from
    // earlier tests, and again at the end.
    cache.clear();
    ASSERT_TRUE(cache.addUser(1, u"Parent", KD::UserLevel(7), 0));
    ASSERT_TRUE(cache.addUser(5, u"Mia", KD::UserLevel(2), 0));
    EXPECT_EQ(Names::cachedProfileNames(), (QStringList{"Parent", "Mia"}));
    // Passing the id of the profile being edited leaves its own name out; otherwise saving "Mia"
    // unchanged would clash with itself. The parent's name stays in the list.
    EXPECT_EQ(Names::cachedProfileNames(5), QStringList{"Parent"});
    cache.clear();
}

} // namespace
