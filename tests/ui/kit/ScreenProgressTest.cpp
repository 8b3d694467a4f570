/*
 * Steps a KDScreenProgress through totals and current steps and checks which dots and lines show,
 * where they sit and how they are coloured. The fixture collects the dots and lines once, and the
 * tests keep using those pointers while the indicator shows, hides, moves and recolours the same
 * widgets. Colours are read from the style sheets, not from rendered pixels. Setting a total also
 * restarts at step 1 and reports that step, so tests that count signals create their spies after
 * the first total is set.
 */
#include "KDScreenProgress.h"
#include "KDScreenProgressDot.h"
#include "KDScreenProgressLine.h"
#include "KitTestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The colours the indicator's parts show, as their style sheets give them.
const QString kOrange = QStringLiteral("rgb(232,73,15)");
const QString kWhite = QStringLiteral("rgb(255,255,255)");

class ScreenProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kittest::loadShippedTexts();
        host.resize(500, 200);
        progress = new KDScreenProgress(&host);
        progress->setGeometry(10, 10, 40, 10);
        // The tests take dots[i] as the dot of step i + 1 and lines[i] as the line between dots i
        // and i + 1, so they depend on findChildren listing the parts in that order.
        dots = progress->findChildren<KDScreenProgressDot *>();
        lines = progress->findChildren<KDScreenProgressLine *>();
        // Ten dots and nine lines exist from the start, enough for the largest total. The lists
        // are indexed later, so a wrong count must stop the test here.
        ASSERT_EQ(dots.size(), 10);
        ASSERT_EQ(lines.size(), 9);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // isVisible() is true only if the parents are shown too, so this would count 0 without the
    // host.show() in SetUp.
    int visibleDots() const
    {
        int count = 0;
        for (auto *dot : dots)
            count += dot->isVisible();
        return count;
    }
    int visibleLines() const
    {
        int count = 0;
        for (auto *line : lines)
            count += line->isVisible();
        return count;
    }

    // "done", "current" or "upcoming", read from the dot's colours.
    static std::string look(const KDScreenProgressDot *dot)
    {
        // Fill and ring tell the states apart: both orange is done, an orange fill with a white
        // ring is current, and no orange at all is upcoming. Other mixes give "unknown", which
        // matches no expected value and so fails the test.
        const QString style = dot->styleSheet();
        const bool orangeFill = style.contains("background-color: " + kOrange);
        const bool orangeRing = style.contains("solid " + kOrange);
        if (orangeFill && orangeRing)
            return "done";
        if (orangeFill && style.contains("solid " + kWhite))
            return "current";
        if (!orangeFill && !orangeRing)
            return "upcoming";
        return "unknown";
    }
    static bool isDone(const KDScreenProgressLine *line)
    {
        return line->styleSheet().contains(kOrange);
    }

    QWidget host;
    KDScreenProgress *progress = nullptr;
    QList<KDScreenProgressDot *> dots;
    QList<KDScreenProgressLine *> lines;
};

TEST_F(ScreenProgressTest, DotsAndLinesForThreeToFiveSteps)
{
    for (int total = 3; total <= 5; ++total) {
        // Narrower than the row: the indicator grows to fit it exactly.
        progress->setGeometry(10, 10, 40, 10);
        progress->setTotalSteps(total);
        EXPECT_EQ(visibleDots(), total);
        EXPECT_EQ(visibleLines(), total - 1);
        // A dot is 20 wide and so is each gap, so a row takes 40 per step less the last gap: 100
        // for three steps, 140 for four, 180 for five.
        EXPECT_EQ(progress->size(), QSize(40 * total - 20, 20));
        for (int i = 0; i < total; ++i) {
            EXPECT_EQ(dots[i]->geometry(), QRect(40 * i, 0, 20, 20));
            if (i > 0) {
                EXPECT_EQ(lines[i - 1]->geometry(), QRect(40 * i - 20, 9, 20, 3));
            }
        }
        EXPECT_EQ(look(dots[0]), "current") << "a new total starts at step 1";
        for (int i = 1; i < total; ++i)
            EXPECT_EQ(look(dots[i]), "upcoming");
    }
}

TEST_F(ScreenProgressTest, CurrentStepSplitsDoneFromUpcoming)
{
    // Set before the spy is made, since a new total reports the current step as well.
    progress->setTotalSteps(5);
    QSignalSpy changed(progress, &KDScreenProgress::currentStepChanged);
    progress->setCurrentStep(3);
    EXPECT_EQ(changed.count(), 1);
    const char *expected[] = {"done", "done", "current", "upcoming", "upcoming"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(look(dots[i]), expected[i]) << i;
    EXPECT_TRUE(isDone(lines[0]));
    EXPECT_TRUE(isDone(lines[1])) << "the line into the current dot is done";
    EXPECT_FALSE(isDone(lines[2])) << "the line out of it is not";
    EXPECT_FALSE(isDone(lines[3]));

    progress->setCurrentStep(3);
    EXPECT_EQ(changed.count(), 2) << "setting the same step reports it again";
    for (int ignored : {0, 6, -1}) {
        progress->setCurrentStep(ignored);
        EXPECT_EQ(changed.count(), 2) << ignored;
    }
    EXPECT_EQ(look(dots[2]), "current");

    // This call accounts for the third report; the step past the end adds none. Likewise
    // setCurrentStep(1) makes the fourth.
    progress->setCurrentStep(5);
    progress->goToNextStep();
    EXPECT_EQ(changed.count(), 3) << "nothing after the last step";
    progress->setCurrentStep(1);
    progress->goToPreviousStep();
    EXPECT_EQ(changed.count(), 4) << "nothing before the first";
    progress->goToNextStep();
    EXPECT_EQ(look(dots[1]), "current");
}

TEST_F(ScreenProgressTest, TotalsOutsideTwoToTenAreIgnored)
{
    progress->setTotalSteps(4);
    QSignalSpy total(progress, &KDScreenProgress::totalStepsChanged);
    QSignalSpy current(progress, &KDScreenProgress::currentStepChanged);
    for (int ignored : {1, 11, -3}) {
        progress->setTotalSteps(ignored);
        EXPECT_EQ(visibleDots(), 4) << ignored;
    }
    // Counts cannot be negative, so a sum of 0 means neither signal was sent.
    EXPECT_EQ(total.count() + current.count(), 0);

    progress->setTotalSteps(2);
    EXPECT_EQ(visibleDots(), 2);
    EXPECT_EQ(visibleLines(), 1);
    EXPECT_EQ(total.count(), 1);
    EXPECT_EQ(current.count(), 1);

    progress->setTotalSteps(10);
    // 40 * 10 - 20 = 380: the indicator grew from the 140 that four steps needed.
    EXPECT_EQ(progress->width(), 380);
    EXPECT_EQ(visibleDots(), 10);
    progress->resize(500, 20);
    progress->setTotalSteps(4);
    EXPECT_EQ(progress->width(), 500) << "a wide indicator keeps its width";
    // The row of four is 140 wide, so 180 pixels stay free on each side.
    EXPECT_EQ(dots[0]->x(), (500 - 140) / 2);
}

TEST_F(ScreenProgressTest, GoingFromFiveToThreeHidesTheRestAndRestarts)
{
    progress->setTotalSteps(5);
    progress->setCurrentStep(4);
    progress->setTotalSteps(3);
    for (int i : {3, 4})
        EXPECT_FALSE(dots[i]->isVisible()) << i;
    for (int i : {2, 3})
        EXPECT_FALSE(lines[i]->isVisible()) << i;
    EXPECT_EQ(look(dots[0]), "current");
}

TEST_F(ScreenProgressTest, DotsAreCentredInATallIndicator)
{
    progress->setGeometry(0, 0, 300, 100);
    progress->setTotalSteps(3);
    // (100 - 20) / 2 = 40 for the dots; the lines keep their offset of 9 below the top of a dot,
    // which gives 49.
    EXPECT_EQ(dots[0]->geometry().top(), 40);
    EXPECT_EQ(lines[0]->geometry().top(), 49);
    EXPECT_EQ(dots[0]->x(), (300 - 100) / 2);
}

} // namespace
