// Shared main of every test executable: the process gets its own temporary
// platform root before any test runs, so no test reads or writes the user's
// real state, and a QApplication for the tests that need Qt. A run with a
// failed test keeps its root (the program's log among it) and names it.
#include "KdPlatform.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The offscreen platform keeps its screens until the process ends and never
// frees them. Telling the leak check so here spares every test program the
// look-up of the suppression file's frames, which cost it a third of a
// second at exit.
void ignorePlatformScreens()
{
#if defined(__SANITIZE_ADDRESS__)
    for (QScreen *screen : QGuiApplication::screens())
        __lsan_ignore_object(screen->handle());
#endif
}

// A message box that no test answers would hold its test until the runner's
// time-out ends it without a word. After a minute the box is closed and the
// test fails with what the box said.
class UnansweredBoxGuard
{
public:
    UnansweredBoxGuard()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { check(); });
        timer.start(500);
    }

private:
    static constexpr qint64 kLimitMs = 60000;

    void check()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || !modal->inherits("KDMessageBox")) {
            seen = nullptr;
            return;
        }
        if (modal != seen) {
            seen = modal;
            since.start();
            return;
        }
        if (since.elapsed() < kLimitMs)
            return;
        QStringList texts;
        for (const QLabel *label : modal->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                texts << label->text();
        ADD_FAILURE() << "A message box stayed unanswered: "
                      << texts.join(QStringLiteral(" | ")).toStdString();
        seen = nullptr;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }

    QTimer timer;
    QPointer<QWidget> seen;
    QElapsedTimer since;
};

} // namespace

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
    ignorePlatformScreens();
    ::testing::InitGoogleTest(&argc, argv);
    UnansweredBoxGuard guard;
    const int result = RUN_ALL_TESTS();
    if (result != 0) {
        // The log and the state that explain a failure outlive the run.
        root.setAutoRemove(false);
        std::fprintf(stderr, "The platform root of this run is kept: %s\n",
                     qPrintable(root.path()));
    }
    return result;
}
