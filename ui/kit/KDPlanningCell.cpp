/*
 * Draws a cell as one of four fixed pictures; each setter stores its flag and reloads the picture
 * at once, so the two stay in step.
 */
#include "KDPlanningCell.h"

#include <QPixmap>

namespace KD {

PlanningCell::PlanningCell() : QLabel(nullptr), rightHalf(false), blocked(false)
{
    setGeometry(0, 0, 12, 24);
    updatePixmap();
}

void PlanningCell::setBlocked(bool value)
{
    blocked = value;
    updatePixmap();
}

bool PlanningCell::isBlocked() const
{
    return blocked;
}

void PlanningCell::setRightHalf(bool value)
{
    rightHalf = value;
    updatePixmap();
}

void PlanningCell::updatePixmap()
{
    // The first index is blocked, the second right half: a blocked left cell takes images[1][0],
    // AtomLeftSet.
    static const QString images[2][2] = {
        {QStringLiteral(":/images/AtomLeft.png"), QStringLiteral(":/images/AtomRight.png")},
        {QStringLiteral(":/images/AtomLeftSet.png"), QStringLiteral(":/images/AtomRightSet.png")},
    };
    setPixmap(QPixmap(images[blocked][rightHalf]));
}

} // namespace KD
