// A label that reports a press anywhere on it, with the hand pointer while
// it is enabled. Links in its text still work as in any label.
#pragma once

#include <QLabel>

class KDLabelClick : public QLabel
{
    Q_OBJECT

public:
    explicit KDLabelClick(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
