// The wizard's drop-down lists, opened with a row under the mouse: the row is
// highlighted in the program's blue, never in a pure blue.
#include "ChildTestSupport.h"
#include "KDAccountCreation.h"
#include "KDPlanningTime.h"
#include "KDStyle.h"
#include "KDUCWindowsAccount.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The mask drops the alpha byte, so two colours match when red, green and blue are equal, whatever
// their opacity.
int pixelsOf(const QImage &image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff) ? 1 : 0;
    return count;
}

TEST(ComboListHighlight, OpenListsHighlightInTheProgramsBlue)
{
    childtest::prepare();
    // Functions rather than ready widgets, so each screen is built in its own turn and destroyed
    // before the next one.
    const struct
    {
        std::function<std::unique_ptr<QWidget>()> build;
        const char *combo;
    } cases[] = {
        {[] { return std::make_unique<KDPlanningTime>(); }, "comboBoxMonday"},
        {[] { return std::make_unique<KDAccountCreation>(); }, "comboBoxYearSelection"},
        {[] { return std::make_unique<KDUCWindowsAccount>(); }, "comboBoxWindowsAccount"},
    };
    const QRgb programBlue = KD::paletteColor(1).rgb();
    const QRgb pureBlue = KD::paletteColor(0).rgb();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.combo);
        std::unique_ptr<QWidget> screen = c.build();
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        auto *combo = kdtest::child<QComboBox>(screen, QLatin1String(c.combo));
        ASSERT_TRUE(combo);
        // The test highlights the second row, so shorter lists are filled up first. An empty one
        // receives "Choix 0" and "Choix 1".
        while (combo->count() < 2)
            combo->addItem(QStringLiteral("Choix %1").arg(combo->count()));
        combo->showPopup();
        QAbstractItemView *list = combo->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        const QModelIndex second = list->model()->index(1, 0);
        // The row is made current as well as hovered, so both ways of marking a row end up in the
        // same picture.
        list->setCurrentIndex(second);
        QTest::mouseMove(list->viewport(), list->visualRect(second).center());
        // The picture is taken of the popup's own window and before it is hidden.
        const QImage picture = list->window()->grab().toImage();
        combo->hidePopup();
        EXPECT_EQ(pixelsOf(picture, pureBlue), 0);
        // A highlighted row fills an area, so a few stray pixels of the right blue are not enough
        // to pass.
        EXPECT_GT(pixelsOf(picture, programBlue), 50) << "the highlighted row";
    }
}

} // namespace
