// The controller and the site report dialog: built once with the other
// windows, opened by the tray's report request, hidden with every window.
#include "E2eSupport.h"
#include "KDLoginAdmin.h"
#include "KDMainParent.h"
#include "KDReportAdd.h"
#include "KDSystemTray.h"

#include <gtest/gtest.h>

namespace {

TEST(ReportWiring, TrayRequestOpensTheReportAndHidingEveryWindowClosesIt)
{
    e2e::resetFamily();
    e2e::loadShippedTexts();
    KDMainParent controller;
    KDReportAdd *report = controller.reportAddWindow();
    ASSERT_NE(report, nullptr);
    EXPECT_FALSE(report->isVisible());

    controller.loginAdminWindow()->show();
    emit controller.trayWindow()->doReportAddress();
    EXPECT_TRUE(report->isVisible());
    EXPECT_FALSE(controller.loginAdminWindow()->isVisible()) << "one window at a time";
    EXPECT_FALSE(controller.otherDialogIsShowing());

    controller.hideAllDialog();
    EXPECT_FALSE(report->isVisible());
    emit controller.trayWindow()->doReportAddress();
    EXPECT_EQ(controller.reportAddWindow(), report);
    EXPECT_TRUE(report->isVisible());
}

} // namespace
