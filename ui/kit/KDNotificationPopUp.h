// The program's desktop notice: a small frameless window at the bottom-right
// corner of the desktop, above every other window and never taking the
// focus. It lists the recent messages as bulleted rows and hides itself about
// ten seconds after the last show.
#pragma once

#include "KDLanguageSetup.h"

#include <QUrl>
#include <QWidget>
#include <deque>
#include <string>

class QTimer;
namespace Ui {
class KDNotificationPopUp;
}

struct KDNotificationMessage
{
    std::u16string text;
    int ticks;
};

class KDNotificationPopUp : public QWidget, public KDLanguageSetup
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    explicit KDNotificationPopUp(QWidget *parent = nullptr);
    ~KDNotificationPopUp() override;

public slots:
    // Queues the text (and the second one when it is not empty) for ten
    // ticks and shows every message still queued.
    void showPopUp(const std::u16string &notificationText, bool showWelcome = false,
                   const std::u16string &notificationText2 = std::u16string());
    void showPopUpNewVersion(bool showLink = false,
                             const std::u16string &wsLink = std::u16string());

protected slots:
    void hidePopUp();
    void countDown();

private slots:
    void on_pushButtonLink_clicked();
    void on_labelLink_clicked();

signals:
    void showWelcomeScreen();

private:
    void placeAtCorner();
    void fitListTo(int rowsHeight);
    // Places, shows and raises the window. A window hidden only a moment ago
    // waits until the window manager has let it go (a few milliseconds) so
    // that it keeps its states.
    void present();
    void hideWindow();

    Ui::KDNotificationPopUp *ui;
    std::deque<KDNotificationMessage> messages;
    QTimer *timer;
    QTimer *presentTimer;
    int presentTries;
    int ticksLeft;
    QUrl url;
    // How much taller than its form the window is to show every row whole.
    int extraHeight;
};
