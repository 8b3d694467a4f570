// A combo box that reports the opening and closing of its pop-up list and
// remembers whether the list is open, so that a screen can tell a click that
// closes the list from one made elsewhere.
#pragma once

#include <QComboBox>

class KDCustomComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit KDCustomComboBox(QWidget *parent = nullptr);

    void showPopup() override;
    void hidePopup() override;
    bool isPopupShown() const;

signals:
    void popupShown();
    void popupHidden();

private:
    bool popupIsShown;
};
