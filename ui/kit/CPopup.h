// A translucent grey veil that a screen lays over itself while one of its
// dialogs is open.
#pragma once

#include <QWidget>

class CPopup : public QWidget
{
    Q_OBJECT

public:
    explicit CPopup(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
