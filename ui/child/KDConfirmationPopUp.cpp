/*
 * Shows a yes/no question in a message box, centred over the host when there is one, and returns
 * the box's result once it closes.
 */
#include "KDConfirmationPopUp.h"

#include <QLabel>
#include <QWidget>

namespace KD {

KDMessageBox::Result showConfirmationPopUp(QWidget *host, const QString & /*title*/,
                                           const QString &mainText, const QString &yesText,
                                           const QString &noText)
{
    KDMessageBox box(nullptr);
    box.setMessage(mainText);
    // Plain text shows markup characters in the message as typed.
    if (QLabel *label = box.findChild<QLabel *>(QStringLiteral("labelMain")))
        label->setTextFormat(Qt::PlainText);
    box.setType(2, QString(), QString(), noText, yesText);
    // For example, an 800 wide host and a 400 wide box give an x offset of 200.
    if (host) {
        const QPoint corner
            = host->pos()
              + QPoint((host->width() - box.width()) / 2, (host->height() - box.height()) / 2);
        box.move(corner);
    }
    box.exec();
    return box.result;
}

} // namespace KD
