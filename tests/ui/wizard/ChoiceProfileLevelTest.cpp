/*
 * Checks how a birth year becomes a protection level, how that level reaches the sentence read by
 * the parent, and how the chooser is laid out inside the step. A year goes in through
 * suggestProfileLevel, and the result is read back from the returned age, the current level, the
 * signal and the button. The order matters for the sentence: updateTitle uses the level selected
 * when it is called, so the level has to be set first.
 */
#include "ChildTestSupport.h"
#include "KDChoiceProfileLevel.h"
#include "KDProfileSelection.h"
#include "KdTestSupport.h"
#include "WizardTestSupport.h"

#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Only the calendar year counts, not the day or month: the result stands for a child who reaches
// this age at some point in the current year.
int yearsAgo(int age)
{
    return QDate::currentDate().year() - age;
}

TEST(ChoiceProfileLevel, SuggestsTheLevelOfTheAgeReachedThisYear)
{
    childtest::prepare();
    // The ages sit on both sides of each change of level: 5 and 6, 8 and 9, 12 and 13, 17 and 18.
    const struct
    {
        int age;
        KD::UserLevel level;
        const char *text;
    } cases[] = {
        {5, KD::LevelChild, "Petite enfance"},        {6, KD::LevelChild6Years, "Enfance"},
        {8, KD::LevelChild6Years, "Enfance"},         {9, KD::LevelPreTeenager, "Pré-adolescent"},
        {12, KD::LevelPreTeenager, "Pré-adolescent"}, {13, KD::LevelTeenager, "Adolescent"},
        {17, KD::LevelTeenager, "Adolescent"},        {18, KD::LevelAdult, "Adulte"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.age);
        // A new step per case starts on Child again; a reused one would keep the previous level
        // and change which suggestions signal.
        KDChoiceProfileLevel step;
        std::vector<KD::UserLevel> signalled;
        QObject::connect(&step, &KDChoiceProfileLevel::profileLevelIsSelected,
                         [&signalled](KD::UserLevel level) { signalled.push_back(level); });
        EXPECT_EQ(step.suggestProfileLevel(yearsAgo(c.age)), c.age);
        EXPECT_EQ(step.getProfileLevel(), c.level);
        // The step starts on Child: a suggestion of Child changes nothing to
        // signal, yet the button still marks it as recommended.
        EXPECT_EQ(signalled, c.level == KD::LevelChild ? std::vector<KD::UserLevel>{}
                                                       : std::vector<KD::UserLevel>{c.level});
        EXPECT_EQ(kdtest::child<QPushButton>(&step, "pushButtonCurrentProfile")->text(),
                  QString::fromUtf8(c.text) + QStringLiteral(" (Recommandé)"));
    }
}

TEST(ChoiceProfileLevel, TheSentenceNamesTheLevelSelectedWhenShown)
{
    childtest::prepare();
    KDChoiceProfileLevel step;
    QLabel *sentence = kdtest::child<QLabel>(&step, "labelInformation");
    step.suggestProfileLevel(yearsAgo(13));
    step.updateTitle(QStringLiteral("Salon"));
    EXPECT_EQ(sentence->text(),
              QStringLiteral("Le niveau de protection &quot;Adolescent&quot; est recommandé pour "
                             "<b>Salon</b>. <p>Vous pouvez le modifier ci-dessous :"));

    // The parent picks another level; the next showing starts from the
    // template again, with the level then selected and the new name.
    auto *selection = kdtest::child<KDProfileSelection>(&step);
    ASSERT_TRUE(selection);
    // The change is made in the chooser alone, and the step must report it without being told.
    selection->setProfileLevel(KD::LevelAdult);
    EXPECT_EQ(step.getProfileLevel(), KD::LevelAdult);
    step.updateTitle(QStringLiteral("A&B"));
    // Nothing of "Adolescent" or "Salon" may remain, and the ampersand in the name is escaped
    // because the sentence is rich text.
    EXPECT_EQ(sentence->text(),
              QStringLiteral("Le niveau de protection &quot;Adulte&quot; est recommandé pour "
                             "<b>A&amp;B</b>. <p>Vous pouvez le modifier ci-dessous :"));
}

TEST(ChoiceProfileLevel, TheChooserFillsTheStepWidened)
{
    childtest::prepare();
    KDChoiceProfileLevel step;
    auto *selection = kdtest::child<KDProfileSelection>(&step);
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->size(), QSize(400, 350));
    const QLabel *image = kdtest::child<QLabel>(selection, "labelProfileImage");
    // The image is centred in the 400 pixel width: 165 + 70 / 2 = 200.
    EXPECT_EQ(image->geometry(), QRect(165, 80, 70, 70));
    EXPECT_EQ(kdtest::child<QLabel>(selection, "labelProfileInformation")->size(), QSize(380, 180));
}

} // namespace
