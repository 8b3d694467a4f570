#include "KDCursor.h"

#include <QApplication>
#include <QCursor>

namespace KD {

void setOverrideCursorShape(Qt::CursorShape shape)
{
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(QCursor(shape));
    else
        QApplication::setOverrideCursor(QCursor(shape));
}

} // namespace KD
