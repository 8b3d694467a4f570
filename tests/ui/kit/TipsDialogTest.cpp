/*
 * Opens the tips dialog on its screen types and checks the picture, the page marker and the
 * buttons after each move. The fixture owns one dialog and borrows pointers to its child widgets,
 * found by object name. A screen is set by its type first, then its page, then shown, and from
 * there Next, Previous and the radio buttons change the page. The remaining tests cover closing,
 * the window's fixed size and its tie to a screen, and dragging by the title bar.
 */
#include "TipsDialog.h"
#include "KDTitleBar.h"
#include "KdTestSupport.h"
#include "KitTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The dialog is a member, so it exists before SetUp looks up its children and dies with the
// fixture. The pointers below belong to it and must not be deleted.
class TipsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kittest::loadShippedTexts();
        previous = kdtest::child<QPushButton>(&dialog, QStringLiteral("btPrevious"));
        next = kdtest::child<QPushButton>(&dialog, QStringLiteral("btNext"));
        ignore = kdtest::child<QPushButton>(&dialog, QStringLiteral("btIgnore"));
        image = kdtest::child<QLabel>(&dialog, QStringLiteral("lbl_image"));
        radios = {kdtest::child<QRadioButton>(&dialog, QStringLiteral("radioButton")),
                  kdtest::child<QRadioButton>(&dialog, QStringLiteral("radioButton_2")),
                  kdtest::child<QRadioButton>(&dialog, QStringLiteral("radioButton_3"))};
        // A fatal failure in SetUp keeps the test body from running, so the tests can use these
        // pointers without checking them again.
        ASSERT_TRUE(previous && next && ignore && image && radios[0] && radios[1] && radios[2]);
    }

    // The type comes before the page because the number of pages depends on it. Each call returns
    // to page 1, so a test can reuse the dialog whatever page it was left on.
    void open(int type)
    {
        dialog.setScreenType(type);
        dialog.showPage(1);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    ::testing::AssertionResult shows(const char *path) const
    {
        const QImage expected = QImage(QLatin1String(path));
        // Without this check a missing resource would give an empty image, which could equal an
        // empty label and pass.
        if (expected.isNull())
            return ::testing::AssertionFailure() << "no image " << path;
        const QImage shown = image->pixmap(Qt::ReturnByValue).toImage();
        // Comparing images also compares their pixel formats, and a trip through a pixmap may
        // change the format. Bringing both to RGB32 leaves the visible pixels to decide.
        if (shown.convertToFormat(QImage::Format_RGB32)
            != expected.convertToFormat(QImage::Format_RGB32))
            return ::testing::AssertionFailure() << "not showing " << path;
        return ::testing::AssertionSuccess();
    }

    // Counts pages from 1 as showPage does: the second radio button gives 2. With none checked the
    // answer is 0, which matches no page.
    int checkedPage() const
    {
        for (int i = 0; i < 3; ++i)
            if (radios[i]->isChecked())
                return i + 1;
        return 0;
    }

    TipsDialog dialog;
    QPushButton *previous = nullptr;
    QPushButton *next = nullptr;
    QPushButton *ignore = nullptr;
    QLabel *image = nullptr;
    std::array<QRadioButton *, 3> radios{};
};

TEST_F(TipsDialogTest, EveryScreenHasItsPictures)
{
    // One row per screen type, with its pictures in page order. The length of the list is also the
    // expected number of pages.
    const struct
    {
        int type;
        std::vector<const char *> pictures;
    } screens[] = {
        {0, {":/images/Tableau_de_bord1qv.png", ":/images/Tableau_de_bord2qv.png"}},
        {1, {":/images/Activite1qv.png", ":/images/Activite2qv.png"}},
        {2,
         {":/images/Parametre1qv.png", ":/images/Parametre2qv.png", ":/images/Parametre3qv.png"}},
        {3, {":/images/Filtres1qv.png", ":/images/Filtres2qv.png"}},
        {4, {":/images/Categories1qv.png", ":/images/Categories2qv.png"}},
        {5, {":/images/Sites1qv.png", ":/images/Sites2qv.png"}},
    };
    for (const auto &screen : screens) {
        open(screen.type);
        // Pages count from 1 and the list from 0, hence the minus one. Next is clicked after every
        // page, the last included: with two pictures the second click finds page 2 already showing
        // and must leave it there.
        for (size_t page = 1; page <= screen.pictures.size(); ++page) {
            EXPECT_EQ(QImage(QLatin1String(screen.pictures[page - 1])).size(), QSize(1031, 640));
            EXPECT_TRUE(shows(screen.pictures[page - 1])) << screen.type << "/" << page;
            EXPECT_EQ(checkedPage(), static_cast<int>(page));
            QTest::mouseClick(next, Qt::LeftButton);
        }
        EXPECT_TRUE(shows(screen.pictures.back())) << "Next stops at the last page";
        // The third radio button is for three-page screens. As one dialog serves all the rows, it
        // has to appear for type 2 and go away again for type 3.
        EXPECT_EQ(radios[2]->isVisible(), screen.pictures.size() == 3);
    }
}

TEST_F(TipsDialogTest, NavigationFollowsThePage)
{
    open(2);
    // The ends of the range are tested on a three-page screen, since only there is a middle page
    // where both buttons are enabled.
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    for (auto *radio : radios)
        EXPECT_TRUE(radio->isVisible());
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_TRUE(previous->isEnabled() && next->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_TRUE(shows(":/images/Parametre3qv.png"));
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(next->styleSheet().contains("color: rgb(84, 84, 84)"))
        << "the grey text sits on the disabled button";
    QTest::mouseClick(previous, Qt::LeftButton);
    EXPECT_EQ(checkedPage(), 2);

    // Switches from three pages to two while the dialog is open, and goes straight to the last
    // page. The buttons must follow the new count: page 2 was the middle before and is now the
    // end.
    dialog.setScreenType(4);
    dialog.showPage(2);
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(radios[2]->isVisible());
    EXPECT_TRUE(shows(":/images/Categories2qv.png"));

    // A radio button is a way to navigate as well as a marker, so clicking one has to change the
    // picture and the state of Next just as the buttons do.
    QTest::mouseClick(radios[0], Qt::LeftButton);
    EXPECT_TRUE(shows(":/images/Categories1qv.png"));
    QTest::mouseClick(radios[1], Qt::LeftButton);
    EXPECT_TRUE(shows(":/images/Categories2qv.png"));
    EXPECT_FALSE(next->isEnabled());

    // A page a two-page screen does not have shows its last one, and Next
    // does not run on past it.
    dialog.showPage(3);
    EXPECT_TRUE(shows(":/images/Categories2qv.png"));
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(checkedPage(), 2);
}

TEST_F(TipsDialogTest, EveryCloseOnlyHidesIt)
{
    auto *bar = kdtest::child<KDTitleBar>(&dialog, QStringLiteral("frameTitle"));
    // Looked up under the bar and not the dialog, so it is the title bar's own button that gets
    // clicked.
    auto *barClose = kdtest::child<QPushButton>(bar, QStringLiteral("pushButtonClose"));
    ASSERT_TRUE(barClose);
    EXPECT_EQ(ignore->text(), "Fermer");
    EXPECT_EQ(previous->text(), "Précédent");
    EXPECT_EQ(next->text(), "Suivant");

    // Each way closes exactly once.
    const std::function<void()> closes[] = {
        [&] { QTest::mouseClick(ignore, Qt::LeftButton); },
        [&] { QTest::mouseClick(barClose, Qt::LeftButton); },
        [&] { emit bar->closed(); },
    };
    for (const auto &close : closes) {
        open(0);
        // Made anew in each round and after the dialog is open, so it counts this one closing. A
        // count of 2 would mean that one action closed the dialog by two paths.
        kittest::CloseCounter counter(&dialog);
        close();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(counter.count, 1);
    }
    // The dialog is a member of the fixture and is opened again in each round. Deleting it on
    // close would destroy an object that Qt does not own.
    EXPECT_FALSE(dialog.testAttribute(Qt::WA_DeleteOnClose));
}

// A finished window: a French title, one size, a title bar across its whole
// width, and tied to the screen it explains.
TEST_F(TipsDialogTest, TitledFixedAndTiedToItsScreen)
{
    EXPECT_EQ(dialog.windowTitle(), "Tutelio");
    EXPECT_EQ(dialog.minimumSize(), QSize(1031, 737));
    EXPECT_EQ(dialog.maximumSize(), QSize(1031, 737));
    EXPECT_EQ(kdtest::child<KDTitleBar>(&dialog, QStringLiteral("frameTitle"))->geometry(),
              QRect(0, 0, 1031, 31));

    QWidget screen(nullptr, Qt::Window | Qt::FramelessWindowHint);
    // The dialog is given this inner page, not the window. A child has no top-level window of its
    // own, so the tie has to be made to the window around it.
    auto *page = new QWidget(&screen);
    screen.show();
    TipsDialog *shown = nullptr;
    TipsDialog::showFresh(shown, TipsDialog::Sites, page);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    // Window handles are compared because the tie is kept between native windows. Both exist here,
    // as both windows have been shown.
    EXPECT_EQ(shown->windowHandle()->transientParent(), screen.windowHandle());
    EXPECT_EQ(shown->maximumSize(), QSize(1031, 737));
    // Deleted by hand while the screen is still alive, since the page and the screen go out of
    // scope right after.
    delete shown;
}

TEST_F(TipsDialogTest, DraggingTheTitleBarMovesTheDialog)
{
    open(1);
    auto *bar = kdtest::child<KDTitleBar>(&dialog, QStringLiteral("frameTitle"));
    // A known starting point, set before the press so that the drag is measured from it.
    dialog.move(100, 100);
    const QPoint grabbed(200, 15);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, grabbed);
    // The place within the bar stays the same while the global one shifts by (30, 20). The dialog
    // must follow the global one: 100 + 30 and 100 + 20 give (130, 120).
    QMouseEvent move(QEvent::MouseMove, grabbed, bar->mapToGlobal(grabbed) + QPoint(30, 20),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    EXPECT_EQ(dialog.pos(), QPoint(130, 120));
}

} // namespace
