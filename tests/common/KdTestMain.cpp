// Shared main of every test executable: the process gets its own temporary
// platform root before any test runs, so no test reads or writes the user's
// real state, and a QApplication for the tests that need Qt.
#include "KdPlatform.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir root;
    if (!root.isValid())
        return 2;
    qputenv("KD_PLATFORM_ROOT", root.path().toLocal8Bit());
    kdwin::testing::resetForTest(root.path());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
