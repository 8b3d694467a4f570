// The controller's roads to the about box, the choice after log-in and the
// child log-in, against the simulator.
#include "E2eSupport.h"
#include "KDAboutScreen.h"
#include "KDMainParent.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

int aboutBoxes()
{
    int count = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        count += qobject_cast<KDAboutScreen *>(window) != nullptr;
    return count;
}

class DialogRoads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        e2e::resetFamily();
        e2e::loadShippedTexts();
    }
};

TEST_F(DialogRoads, AboutBoxRunsOnceAtATimeAndGoesWhenClosed)
{
    KDMainParent controller;
    bool checked = false;
    QTimer::singleShot(0, &controller, [&] {
        EXPECT_TRUE(controller.aboutIsShowing());
        // The tray entry chosen again while the box runs opens nothing.
        controller.showAboutScreen();
        EXPECT_EQ(aboutBoxes(), 1);
        checked = true;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<KDAboutScreen *>(window))
                window->close();
    });
    controller.showAboutScreen();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(controller.aboutIsShowing());
    EXPECT_EQ(aboutBoxes(), 0);
}

TEST_F(DialogRoads, AboutLinkOpensTheTermsOfUseWhateverTheLabelSays)
{
    e2e::UrlCatcher catcher;
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    QDesktopServices::setUrlHandler("http", &catcher, "open");
    {
        KDAboutScreen about;
        about.show();
        QLabel *link = about.findChild<QLabel *>("lbURL");
        ASSERT_NE(link, nullptr);
        EXPECT_FALSE(link->openExternalLinks());
        // A real click on the link's first letters.
        QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, QPoint(8, link->height() / 4));
        ASSERT_EQ(catcher.urls.size(), 1);
        // Whatever address the label's text carries, only the terms page of
        // the configured web service is opened.
        emit link->linkActivated(QStringLiteral("https://elsewhere.example/"));
    }
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
    ASSERT_EQ(catcher.urls.size(), 2);
    for (const QUrl &url : catcher.urls)
        EXPECT_EQ(url.toString(), "https://services.tutelio.example/target/SARVOLT-FRA/eula.html");
}

} // namespace
