/*
 * Lets the base class open or close the list, then updates the flag before signalling, so slots
 * see the new state.
 */
#include "KDCustomComboBox.h"

KDCustomComboBox::KDCustomComboBox(QWidget *parent) : QComboBox(parent), popupIsShown(false) {}

void KDCustomComboBox::showPopup()
{
    QComboBox::showPopup();
    popupIsShown = true;
    emit popupShown();
}

void KDCustomComboBox::hidePopup()
{
    QComboBox::hidePopup();
    popupIsShown = false;
    emit popupHidden();
}

bool KDCustomComboBox::isPopupShown() const
{
    return popupIsShown;
}
