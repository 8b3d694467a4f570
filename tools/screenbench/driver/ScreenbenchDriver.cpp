// Loaded into a benchmarked program by Qt itself (QT_QPA_GENERIC_PLUGINS),
// so that the program is measured as it is built, without a hook of its own.
// It writes to the file named by SCREENBENCH_REPORT, one line each, the
// steady clock's nanoseconds:
//   "shown N"  when the first window other than a splash is shown;
//   "home N"   when SCREENBENCH_PASSWORD is set: the notice's link was
//              clicked, the password typed into the log-in and the home
//              screen is shown. Then the driver stops watching.
// The program's own windows are found by their object names, as the tests
// find them.
#include <QApplication>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QPointer>
#include <QSplashScreen>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {

class Driver : public QObject
{
public:
    Driver()
        : report(qgetenv("SCREENBENCH_REPORT"))
        , password(QString::fromUtf8(qgetenv("SCREENBENCH_PASSWORD")))
    {
        QCoreApplication::instance()->installEventFilter(this);
        connect(&poll, &QTimer::timeout, this, &Driver::step);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!shown && event->type() == QEvent::Show) {
            auto *window = qobject_cast<QWidget *>(watched);
            if (window && window->isWindow() && !qobject_cast<QSplashScreen *>(window)) {
                shown = true;
                write("shown");
                if (password.isEmpty())
                    QCoreApplication::instance()->removeEventFilter(this);
                else
                    poll.start(20);
            }
        }
        return false;
    }

private:
    static QWidget *visibleWindowWith(const char *name)
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            QWidget *part = window->findChild<QWidget *>(QLatin1String(name));
            if (window->isVisible() && part && part->isVisible())
                return window;
        }
        return nullptr;
    }

    void step()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->inherits("KDHome")) {
                poll.stop();
                QCoreApplication::instance()->removeEventFilter(this);
                write("home");
                return;
            }
        }
        if (QWidget *login = visibleWindowWith("lineEditPassword")) {
            if (login == typedInto)
                return;
            typedInto = login;
            auto *field = login->findChild<QLineEdit *>(QStringLiteral("lineEditPassword"));
            field->clear();
            QTest::keyClicks(field, password);
            QTest::mouseClick(login->findChild<QWidget *>(QStringLiteral("pushButtonOK")),
                              Qt::LeftButton);
            return;
        }
        if (!linkClicked) {
            if (QWidget *notice = visibleWindowWith("pushButtonLink")) {
                linkClicked = true;
                QTest::mouseClick(notice->findChild<QWidget *>(QStringLiteral("pushButtonLink")),
                                  Qt::LeftButton);
            }
        }
    }

    void write(const char *what) const
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        if (FILE *file = std::fopen(report.constData(), "a")) {
            std::fprintf(
                file, "%s %lld\n", what,
                (long long)std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
            std::fclose(file);
        }
    }

    QByteArray report;
    QString password;
    QTimer poll;
    bool shown = false;
    bool linkClicked = false;
    QPointer<QWidget> typedInto;
};

} // namespace

class ScreenbenchDriverPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "screenbenchdriver.json")

public:
    QObject *create(const QString &key, const QString &) override
    {
        return key.compare(QLatin1String("screenbenchdriver"), Qt::CaseInsensitive) == 0
                   ? new Driver()
                   : nullptr;
    }
};

#include "ScreenbenchDriver.moc"
