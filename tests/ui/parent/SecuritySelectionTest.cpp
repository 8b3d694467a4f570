// The recovery method choice: nothing chosen at first, either image or either
// caption chooses, a choice is never taken back, and showing the page again
// tells the dialog that a choice exists.
#include "ChildTestSupport.h"
#include "KDFPSecuritySelection.h"
#include "KDLabel.h"
#include "KDPushButton.h"
#include "KdTestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using KD::FP::SecuritySelection;

// Clicks the page's buttons and captions one after another and reads three things back: the
// selectedOption signal, isEmailSelected() and the picture named in each button's style sheet. All
// steps run on one page object, so each starts from the choice the step before it left. The spy is
// emptied before each click, which makes a count of 1 stand for that click alone. The last part
// hides and shows the same page and depends on the step table ending with the question chosen.
struct Images
{
    const char *mail;
    const char *question;
};

void expectImages(const SecuritySelection &page, Images images, const char *where)
{
    EXPECT_TRUE(kdtest::child<KDPushButton>(&page, "pushButtonMail")
                    ->styleSheet()
                    .contains(QLatin1String(images.mail)))
        << where;
    EXPECT_TRUE(kdtest::child<KDPushButton>(&page, "pushButtonQuestion")
                    ->styleSheet()
                    .contains(QLatin1String(images.question)))
        << where;
}

TEST(SecuritySelection, ChoicesByImageAndCaption)
{
    childtest::prepare();
    SecuritySelection page;
    QSignalSpy chosen(&page, &SecuritySelection::selectedOption);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(chosen.count(), 0) << "nothing chosen: Next stays disabled";
    // The answer is false both before a choice and after the question is chosen; the signal count
    // and the pictures tell these two states apart.
    EXPECT_FALSE(page.isEmailSelected());
    expectImages(page, {":/images/Envelop_UnCheck.png", ":/images/Question_UnCheck.png"}, "none");
    EXPECT_EQ(kdtest::child<QLabel>(&page, "labelInformation")->text(),
              QStringLiteral("Choisissez le mode de récupération du mot de passe « Parent »"));
    EXPECT_EQ(kdtest::child<KDLabel>(&page, "labelMailText")->text(), QStringLiteral("Par e-mail"));

    struct Step
    {
        const char *widget;
        bool email;
        Images images;
    };
    // The second step repeats the first: a click on the method already chosen must keep it and
    // still send the signal once.
    const Step steps[] = {
        {"pushButtonMail", true, {":/images/Envelop_Set.png", ":/images/Question_UnCheck.png"}},
        {"pushButtonMail", true, {":/images/Envelop_Set.png", ":/images/Question_UnCheck.png"}},
        {"labelQuestionText", false, {":/images/Envelop_UnCheck.png", ":/images/Question_Set.png"}},
        {"labelMailText", true, {":/images/Envelop_Set.png", ":/images/Question_UnCheck.png"}},
        {"pushButtonQuestion",
         false,
         {":/images/Envelop_UnCheck.png", ":/images/Question_Set.png"}},
    };
    for (const Step &step : steps) {
        chosen.clear();
        QWidget *target = kdtest::child<QWidget>(&page, QLatin1String(step.widget));
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        // This has to be a fatal check, because at(0) on an empty spy would read out of range.
        ASSERT_EQ(chosen.count(), 1) << step.widget;
        EXPECT_TRUE(chosen.at(0).at(0).toBool());
        EXPECT_EQ(page.isEmailSelected(), step.email) << step.widget;
        expectImages(page, step.images, step.widget);
    }

    // Back on the page, the earlier choice enables Next again.
    page.hide();
    chosen.clear();
    page.show();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_TRUE(chosen.at(0).at(0).toBool());
    EXPECT_FALSE(page.isEmailSelected());
}

} // namespace
