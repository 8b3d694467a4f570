// One step of the step indicator: a round dot, filled and ringed by its state.
#pragma once

#include "KDColor.h"

#include <QLabel>

class KDScreenProgressDot : public QLabel
{
    Q_OBJECT

public:
    enum State { Done = 0, Current = 1, Upcoming = 2 };
    Q_ENUM(State)

    explicit KDScreenProgressDot(QWidget *parent = nullptr,
                                 Qt::WindowFlags flags = Qt::WindowFlags());

    void updateStyle();

signals:
    void stateChanged(State currentState);

public slots:
    // Reported even when the state stays the same.
    void changeState(State newState);

protected:
    void showEvent(QShowEvent *event) override;

private:
    int radius;
    KDColor::Color doneBackground;
    KDColor::Color doneBorder;
    KDColor::Color currentBackground;
    KDColor::Color currentBorder;
    KDColor::Color upcomingBackground;
    KDColor::Color upcomingBorder;
    State state;
    QString style;
};
