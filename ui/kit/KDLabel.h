// A label whose text reads as a link: the pointer becomes a hand over the
// text itself, and a press anywhere on the label is reported with its
// position.
#pragma once

#include <QLabel>

class KDLabel : public QLabel
{
    Q_OBJECT

public:
    explicit KDLabel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void clicked(QPoint pos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Measured when the label paints, so it follows the text and the font
    // that are really shown.
    QRect textRect;
};
