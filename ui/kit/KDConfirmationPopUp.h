// The two-button question that every settings screen asks before the parent
// leaves changed data, centred on the host dialog when there is one.
#pragma once

#include "KDMessageBox.h"

#include <QString>

class QWidget;

namespace KD {

// 1 Yes, -1 No, 0 when the box was closed by its title bar. The title is not
// shown; the message is plain text.
KDMessageBox::Result showConfirmationPopUp(QWidget *host, const QString &title,
                                           const QString &mainText, const QString &yesText,
                                           const QString &noText);

// The one-button box a settings page shows when the service refused or did
// not answer a save ("ids_technical_problem"), centred over `over` when given.
void showTechnicalProblem(QWidget *over);

} // namespace KD
