// Where the user stands in a dialog of several steps: one dot per step,
// joined by short lines, centred in the indicator. Dots before the current
// step show done, the current one is marked, later ones show upcoming. Up to
// ten steps, at least two.
#pragma once

#include <QFrame>
#include <array>

class KDScreenProgressDot;
class KDScreenProgressLine;

class KDScreenProgress : public QFrame
{
    Q_OBJECT

public:
    static constexpr int MaxSteps = 10;
    static constexpr int MinSteps = 2;

    explicit KDScreenProgress(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Grows the indicator when the dots need more room, then centres them.
    void updateLayout();

signals:
    void totalStepsChanged();
    void currentStepChanged();

public slots:
    // Also makes step 1 current.
    void setTotalSteps(int totalSteps);
    void setCurrentStep(int currentStep);
    void goToNextStep();
    void goToPreviousStep();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyStates();

    int totalSteps;
    int currentStep;
    std::array<KDScreenProgressDot *, MaxSteps> dots;
    std::array<KDScreenProgressLine *, MaxSteps - 1> lines;
};
