// A frame that acts as one large button on the home screen: it greys while
// the pointer is over it, shows the pointing hand while enabled, and reports
// a press anywhere on it.
#pragma once

#include <QFrame>

class KDHomeFrame : public QFrame
{
    Q_OBJECT

public:
    explicit KDHomeFrame(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
