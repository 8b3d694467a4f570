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
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // Escape empties the field and reports it as left, although the focus
    // stays: the screens treat an emptied field like an abandoned one.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // A style sheet's text colour also colours the placeholder, which then
    // reads like typed text: it is given the palette's grey after every
    // polish.
    void lightenPlaceholder();
};
