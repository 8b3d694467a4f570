// The restart's helper as the launcher sees it: the program's path and this
// copy's id travel as arguments of their own, and a helper that cannot be
// started is reported so that this copy keeps running.
#include "KDRestart.h"
#include "KdLaunch.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

TEST(Restart, TheHelperGetsThePathAndIdAsArgumentsOfTheirOwn)
{
    kdwin::testing::LaunchRecorder launches;
    ASSERT_TRUE(KD::startRestartHelper());
    ASSERT_EQ(launches.requests.size(), 1u);
    const kdwin::testing::LaunchRequest &helper = launches.requests[0];
    EXPECT_EQ(helper.api, u"CreateProcessW");
    EXPECT_EQ(helper.program, "/bin/sh");
    EXPECT_EQ(helper.arguments,
              (QStringList{"-c", KD::restartScript(), QCoreApplication::applicationFilePath(),
                           QString::number(QCoreApplication::applicationPid())}));
    EXPECT_EQ(kdwin::detail::splitCommandLine(QString::fromStdU16String(helper.parameters), true),
              (QStringList{"/bin/sh"} + helper.arguments));

    launches.answer = 2;
    EXPECT_FALSE(KD::startRestartHelper());
    EXPECT_EQ(launches.requests.size(), 2u);
}

} // namespace
