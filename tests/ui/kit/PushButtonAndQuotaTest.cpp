/*
 * Checks two small controls: a flat button that carries its own hand cursor, and a combo box that
 * maps 24 entries to quotas of 1 to 24. The button is sent enter and leave events directly, while
 * the combo box is set through setQuota and read back through getQuota, its text and its style
 * sheet. The combo box tests load the texts first, because the expected entries are worded by
 * them.
 */
#include "KDComboBoxQuota.h"
#include "KDPushButton.h"
#include "KitTestSupport.h"

#include <QApplication>
#include <QEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(PushButton, ShowsAHandOfItsOwnAndStacksNoOverrideCursor)
{
    KDPushButton button;
    EXPECT_TRUE(button.isFlat());
    // Without this attribute cursor() would answer with an inherited shape, so it shows that the
    // hand was set on the button itself.
    EXPECT_TRUE(button.testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    button.show();

    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    for (const bool enabled : {true, false}) {
        button.setEnabled(enabled);
        // Override cursors form a stack in QApplication. An enter that pushed one without a
        // matching pop on leave would still be there after the rounds.
        for (int i = 0; i < 3; ++i) {
            QApplication::sendEvent(&button, &enter);
            QApplication::sendEvent(&button, &leave);
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << enabled;
    }
    // Qt shows no widget cursor over a disabled widget; enabled again, the
    // button still has its hand.
    button.setEnabled(true);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
}

class QuotaTest : public ::testing::Test
{
protected:
    void SetUp() override { kittest::loadShippedTexts(); }
};

// An entry's index is its quota minus one: index 0 is 1 hour, index 22 is 23 hours, and index 23
// is unlimited, reported as 24.
TEST_F(QuotaTest, TwentyFourEntriesEndingUnlimitedAndSelected)
{
    KDComboBoxQuota combo;
    ASSERT_EQ(combo.count(), 24);
    EXPECT_EQ(combo.itemText(0), "1h / jour");
    EXPECT_EQ(combo.itemText(1), "2h / jour");
    EXPECT_EQ(combo.itemText(9), "10h / jour");
    EXPECT_EQ(combo.itemText(22), "23h / jour");
    EXPECT_EQ(combo.itemText(23), "illimitée");
    EXPECT_EQ(combo.currentText(), "illimitée");
    EXPECT_EQ(combo.getQuota(), 24);
    EXPECT_GE(combo.maxVisibleItems(), 24);
}

TEST_F(QuotaTest, SetQuotaTakesOneToTwentyFourAndIgnoresTheRest)
{
    KDComboBoxQuota combo;
    // The string form names the int overload, as Qt 5 also has one that takes a QString.
    QSignalSpy changed(&combo, SIGNAL(currentIndexChanged(int)));
    const struct
    {
        int value;
        int expected;
        const char *text;
    } cases[] = {
        {1, 1, "1h / jour"},    {23, 23, "23h / jour"},  {0, 23, "23h / jour"},
        {25, 23, "23h / jour"}, {255, 23, "23h / jour"}, {24, 24, "illimitée"},
    };
    for (const auto &c : cases) {
        combo.setQuota(static_cast<uint8_t>(c.value));
        EXPECT_EQ(combo.getQuota(), c.expected) << c.value;
        EXPECT_EQ(combo.currentText(), QString::fromUtf8(c.text)) << c.value;
    }
    EXPECT_EQ(changed.count(), 3) << "only the accepted values change the selection";
}

TEST_F(QuotaTest, StyleIsFilledFromThePalette)
{
    KDComboBoxQuota combo;
    const QString style = combo.styleSheet();
    EXPECT_TRUE(style.contains("background-color: rgb(255,255,255);"));
    EXPECT_TRUE(style.contains("color: rgb(0,0,0);"));
    EXPECT_TRUE(style.contains("image: url(:/images/CBDownArrow.png);"));
    // A placeholder name left in the sheet would mean its value was never filled in.
    EXPECT_FALSE(style.contains("BACKGROUND_COLOR"));
    EXPECT_FALSE(style.contains("FONT_COLOR"));
    EXPECT_FALSE(style.contains("DOWN_ARROW_SOURCE"));
    EXPECT_TRUE(style.contains('\t'));
}

} // namespace
