// The short line that joins two dots of the step indicator.
#pragma once

#include "KDColor.h"

#include <QLabel>

class KDScreenProgressLine : public QLabel
{
    Q_OBJECT

public:
    // There is no current state: a line lies either before the current dot or after it.
    enum State { Done = 0, Upcoming = 1 };
    Q_ENUM(State)

    explicit KDScreenProgressLine(QWidget *parent = nullptr,
                                  Qt::WindowFlags flags = Qt::WindowFlags());

    void updateStyle();

signals:
    void stateChanged(State currentState);

public slots:
    void changeState(State newState);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Fixed at 20 by 3 in the constructor and applied again on each show.
    int lineWidth;
    int lineHeight;
    KDColor::Color doneColor;
    KDColor::Color upcomingColor;
    State state;
    // The sheet last applied, with its placeholder already filled in.
    QString style;
};
