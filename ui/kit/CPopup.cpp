/*
 * Fills its whole rectangle with grey at alpha 200 of 255.
 */
#include "CPopup.h"

#include <QPainter>

CPopup::CPopup(QWidget *parent) : QWidget(parent) {}

void CPopup::paintEvent(QPaintEvent *)
{
    QColor veil(QStringLiteral("gray"));
    veil.setAlpha(200);
    QPainter(this).fillRect(rect(), veil);
}
