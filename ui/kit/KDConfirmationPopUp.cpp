/*
 * Both functions build a message box on the stack, fill it, place it over the given widget if
 * there is one, and block in exec() until it closes; the answer is read from the box afterwards.
 */
#include "KDConfirmationPopUp.h"

#include "KDLanguage.h"

#include <QLabel>
#include <QWidget>

namespace KD {

KDMessageBox::Result showConfirmationPopUp(QWidget *host, const QString & /*title*/,
                                           const QString &mainText, const QString &yesText,
                                           const QString &noText)
{
    KDMessageBox box(nullptr);
    box.setMessage(mainText);
    // Plain text keeps markup characters in the message visible as typed.
    if (QLabel *label = box.findChild<QLabel *>(QStringLiteral("labelMain")))
        label->setTextFormat(Qt::PlainText);
    box.setType(2, QString(), QString(), noText, yesText);
    if (host)
        box.placeOver(host);
    box.exec();
    return box.result;
}

void showTechnicalProblem(QWidget *over)
{
    KDMessageBox box(nullptr);
    box.setMessage(
        KDLanguage::getInstance()->getCommonText(QStringLiteral("ids_technical_problem")));
    box.setType(0, QString(), QString(), QString(), QString());
    if (over)
        box.placeOver(over);
    box.exec();
}

} // namespace KD
