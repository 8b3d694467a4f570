/*
 * Checks a two-state toggle button by the image it shows and the signals it sends. The fixture
 * puts one toggle on a host window and gives it four images, one for each mix of active or
 * inactive and enabled or disabled. The host is shown before clicks and image checks, while
 * setActive also works on a hidden toggle. Signal spies count from the moment they are made, so
 * where a test creates them decides which changes it sees.
 */
#include "ImageTestSupport.h"
#include "KDButtonToggle.h"
#include "KitTestSupport.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kActive = QStringLiteral(":/images/ActiveSmall.png");
const QString kInactive = QStringLiteral(":/images/BlockSmall.png");
const QString kActiveDisabled = QStringLiteral(":/images/ActiveSmallDisable.png");
const QString kInactiveDisabled = QStringLiteral(":/images/BlockSmallDisable.png");

class ToggleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kittest::loadShippedTexts();
        host.resize(200, 100);
        // The host is the toggle's Qt parent and deletes it, so the fixture keeps a bare pointer.
        toggle = new KDButtonToggle(&host);
        // A form's size and caption, which the shown button drops.
        toggle->setGeometry(10, 10, 80, 40);
        toggle->setText(QStringLiteral("caption"));
        toggle->setActiveImage(kActive);
        toggle->setInactiveImage(kInactive);
        toggle->setActiveDisabledImage(kActiveDisabled);
        toggle->setInactiveDisabledImage(kInactiveDisabled);
    }

    void show()
    {
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    QWidget host;
    KDButtonToggle *toggle = nullptr;
};

TEST_F(ToggleTest, ClicksFlipTheStateAndTheImage)
{
    show();
    EXPECT_EQ(toggle->size(), QSize(36, 18)) << "a shown toggle is its active image's size";
    EXPECT_TRUE(toggle->text().isEmpty());
    EXPECT_TRUE(toggle->isFlat());
    EXPECT_TRUE(kittest::showsImage(toggle, kActive)) << "a new toggle is active";

    QSignalSpy actived(toggle, &KDButtonToggle::actived);
    QSignalSpy inactived(toggle, &KDButtonToggle::inactived);
    // The toggle starts active, so the first click gives one inactived and the second gives one
    // actived, with inactived left at 1.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(kittest::showsImage(toggle, kInactive));
    EXPECT_EQ(inactived.count(), 1);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(kittest::showsImage(toggle, kActive));
    EXPECT_EQ(actived.count(), 1);
    EXPECT_EQ(inactived.count(), 1);
}

TEST_F(ToggleTest, SetActiveReportsOnlyChanges)
{
    QSignalSpy actived(toggle, &KDButtonToggle::actived);
    QSignalSpy inactived(toggle, &KDButtonToggle::inactived);
    toggle->setActive(true);
    EXPECT_EQ(actived.count() + inactived.count(), 0);
    // A toggle meant to start inactive reports it: it is a change from active.
    toggle->setActive(false);
    EXPECT_EQ(inactived.count(), 1);
    toggle->setActive(false);
    EXPECT_EQ(inactived.count(), 1);
    show();
    EXPECT_TRUE(kittest::showsImage(toggle, kInactive));
    toggle->setActive(true);
    EXPECT_EQ(actived.count(), 1);
    EXPECT_TRUE(kittest::showsImage(toggle, kActive));
}

TEST_F(ToggleTest, ADisabledToggleShowsItsDisabledImageAndIgnoresClicks)
{
    toggle->setEnabled(false);
    show();
    EXPECT_TRUE(kittest::showsImage(toggle, kActiveDisabled));
    QSignalSpy actived(toggle, &KDButtonToggle::actived);
    QSignalSpy inactived(toggle, &KDButtonToggle::inactived);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(actived.count() + inactived.count(), 0);
    EXPECT_TRUE(kittest::showsImage(toggle, kActiveDisabled));

    toggle->setActive(false);
    EXPECT_EQ(inactived.count(), 1) << "a call still changes a disabled toggle";
    EXPECT_TRUE(kittest::showsImage(toggle, kInactiveDisabled));
}

TEST_F(ToggleTest, DisabledImagesWaitForTheNextRebuild)
{
    // The fixture's toggle already has its disabled images, so this test needs one that starts
    // without them.
    KDButtonToggle late(&host);
    late.setActiveImage(kActive);
    late.setInactiveImage(kInactive);
    late.setActive(false);
    const QString before = late.styleSheet();
    EXPECT_FALSE(before.contains(kInactiveDisabled));
    late.setInactiveDisabledImage(kInactiveDisabled);
    // The detour through active is needed because a second setActive(false) would be no change.
    // The toggle ends in the state it had when the sheet was saved, so the two strings can be
    // compared.
    late.setActive(true);
    late.setActive(false);
    EXPECT_EQ(late.styleSheet(), before) << "setting a disabled image alone rebuilds nothing";
    // The path is the same as before; the call itself makes the sheet take in the disabled image
    // set earlier.
    late.setActiveImage(kActive);
    late.setActive(true);
    late.setActive(false);
    EXPECT_TRUE(late.styleSheet().contains(kInactiveDisabled));
}

TEST_F(ToggleTest, HandOverAnEnabledToggleArrowOverADisabledOneAndNoOverride)
{
    show();
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    // The third pass checks that the hand comes back after the toggle has been disabled.
    for (const bool enabled : {true, false, true}) {
        toggle->setEnabled(enabled);
        // sendEvent delivers at once and takes no ownership, so the two events on the stack serve
        // all three passes.
        QApplication::sendEvent(toggle, &enter);
        EXPECT_EQ(toggle->cursor().shape(), enabled ? Qt::PointingHandCursor : Qt::ArrowCursor)
            << enabled;
        QApplication::sendEvent(toggle, &leave);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "hovering stacks nothing";
    }
}

} // namespace
