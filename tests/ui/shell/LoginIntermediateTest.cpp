// The choice after log-in: each choice answers the same to its icon and to
// the text under it, hides the dialog before asking, and the title bar's
// close asks for nothing.
#include "KDLabel.h"
#include "KDLoginIntermediate.h"
#include "KDPushButton.h"
#include "KDTitleBar.h"
#include "KdTestSupport.h"
#include "ShellTestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class LoginIntermediate : public ::testing::Test
{
protected:
    // Loaded before the test body builds its dialog, because the expectations compare the French
    // wording itself.
    void SetUp() override { shelltest::loadShippedTexts(); }
};

TEST_F(LoginIntermediate, ShowsItsGroupsTexts)
{
    KDLoginIntermediate dialog;
    EXPECT_EQ(dialog.size(), QSize(400, 265));
    EXPECT_EQ(dialog.windowTitle(), "Tutelio");
    EXPECT_EQ(kdtest::child<QLabel>(&dialog, "labelWelcome")->text(), "BIENVENUE SUR LE TUTELIO");
    EXPECT_EQ(kdtest::child<KDLabel>(&dialog, "labelProtectUser")->text(),
              "Choisir un utilisateur");
    EXPECT_EQ(kdtest::child<KDLabel>(&dialog, "labelSettings")->text(), "Paramètres");
    // The icons carry no text of their own.
    EXPECT_TRUE(kdtest::child<KDPushButton>(&dialog, "pushButtonProtectUser")->text().isEmpty());
}

TEST_F(LoginIntermediate, IconAndTextHideTheDialogThenAsk)
{
    struct Case
    {
        const char *clicked;
        // True expects the user request once and the administrator's not at all; false expects the
        // reverse.
        bool wantsUser;
    };
    const Case cases[] = {
        {"pushButtonProtectUser", true},
        {"labelProtectUser", true},
        {"pushButtonSettings", false},
        {"labelSettings", false},
    };
    for (const Case &c : cases) {
        // A click hides the dialog, so each case gets a new one, and its spies count from zero.
        KDLoginIntermediate dialog;
        // Stays -1 if neither signal arrives, so the check for 0 fails both on a missing request
        // and on a dialog still visible when it asked.
        int visibleWhenAsked = -1;
        auto record = [&] { visibleWhenAsked = dialog.isVisible(); };
        // The visibility is read while the signal is being emitted. Reading it after the click
        // would only show that the dialog was hidden at some point, not that it was hidden before
        // it asked.
        QObject::connect(&dialog, &KDLoginIntermediate::requestToShowLoginUser, record);
        QObject::connect(&dialog, &KDLoginIntermediate::requestToShowLoginAdmin, record);
        QSignalSpy user(&dialog, &KDLoginIntermediate::requestToShowLoginUser);
        QSignalSpy admin(&dialog, &KDLoginIntermediate::requestToShowLoginAdmin);
        dialog.show();

        // Looked up as a plain QWidget because the table names both buttons and labels.
        QWidget *target = kdtest::child<QWidget>(&dialog, c.clicked);
        ASSERT_NE(target, nullptr) << c.clicked;
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));

        EXPECT_EQ(user.count(), c.wantsUser ? 1 : 0) << c.clicked;
        EXPECT_EQ(admin.count(), c.wantsUser ? 0 : 1) << c.clicked;
        EXPECT_EQ(visibleWhenAsked, 0) << c.clicked;
        EXPECT_FALSE(dialog.isVisible()) << c.clicked;
    }
}

TEST_F(LoginIntermediate, TitleBarCloseOnlyHides)
{
    KDLoginIntermediate dialog;
    QSignalSpy user(&dialog, &KDLoginIntermediate::requestToShowLoginUser);
    QSignalSpy admin(&dialog, &KDLoginIntermediate::requestToShowLoginAdmin);
    dialog.show();
    QTest::mouseClick(kdtest::child<QPushButton>(kdtest::child<KDTitleBar>(&dialog, "frameTitle"),
                                                 "pushButtonClose"),
                      Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // Counts are never negative, so a sum of 0 means that neither signal was emitted.
    EXPECT_EQ(user.count() + admin.count(), 0);
}

} // namespace
