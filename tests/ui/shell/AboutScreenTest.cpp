// The about box: the version it shows and the ways it ends its modal run
// (its link is tested with the controller, beside the help page).
#include "KDAboutScreen.h"
#include "KDTitleBar.h"
#include "KdTestSupport.h"
#include "ShellTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

class AboutScreen : public ::testing::Test
{
protected:
    void SetUp() override { shelltest::loadShippedTexts(); }
};

TEST_F(AboutScreen, ShowsTheVersionWithoutItsLastPart)
{
    KDAboutScreen about;
    EXPECT_EQ(about.size(), QSize(437, 301));
    EXPECT_EQ(about.windowTitle(), "À propos du Tutelio");
    EXPECT_TRUE(about.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(KDAboutScreen::programVersion(), "8.0.0.8");
    EXPECT_EQ(kdtest::child<QLabel>(&about, "labelApplicationVersion")->text(), "8.0.0");
    EXPECT_EQ(kdtest::child<QLabel>(&about, "labelApplicationName")->text(), "Tutelio Sarvolt");
    EXPECT_FALSE(kdtest::child<QLabel>(&about, "lbLogo")->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(AboutScreen, EscapeCloseButtonAndTitleBarEachEndTheBox)
{
    const std::vector<std::pair<const char *, std::function<void(KDAboutScreen &)>>> ways = {
        {"Escape", [](KDAboutScreen &about) { QTest::keyClick(&about, Qt::Key_Escape); }},
        {"Fermer",
         [](KDAboutScreen &about) {
             QTest::mouseClick(kdtest::child<QPushButton>(&about, "btExit"), Qt::LeftButton);
         }},
        {"title bar",
         [](KDAboutScreen &about) {
             QTest::mouseClick(
                 kdtest::child<QPushButton>(kdtest::child<KDTitleBar>(&about, "frameTitle"),
                                            "pushButtonClose"),
                 Qt::LeftButton);
         }},
    };
    for (const auto &way : ways) {
        KDAboutScreen about;
        bool acted = false;
        QTimer::singleShot(0, &about, [&] {
            acted = true;
            way.second(about);
        });
        // A way that did not end the run would hang here; the fallback ends it
        // and the check below fails.
        QTimer::singleShot(3000, &about, [&] { about.done(42); });
        const int result = about.exec();
        EXPECT_TRUE(acted) << way.first;
        EXPECT_NE(result, 42) << way.first;
        EXPECT_FALSE(about.isVisible()) << way.first;
    }
}

} // namespace
