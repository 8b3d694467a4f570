// A line edit that tells when it gains or loses the focus, and that Escape
// empties.
#pragma once

#include <QLineEdit>

class KDLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit KDLineEdit(QWidget *parent = nullptr);

signals:
    void focussed(bool hasFocus);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // Escape empties the field and reports it as left, although the focus
    // stays: the screens treat an emptied field like an abandoned one.
    void keyPressEvent(QKeyEvent *event) override;
};

namespace KD {
// A style sheet's text colour also colours a field's placeholder, which then
// reads like typed text: the field's placeholder gets the palette's grey now
// and after every later polish. Every KDLineEdit has it.
void keepPlaceholderGrey(QLineEdit *edit);
} // namespace KD
