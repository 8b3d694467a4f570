/*
 * Lays out a row of dots and lines and tracks the step reached. Both step setters check the range,
 * store the value and let applyStates() hand a state to each dot and line in use before they emit.
 * updateLayout() handles only geometry and visibility, on a new step count and again on each show.
 */
#include "KDScreenProgress.h"

#include "KDScreenProgressDot.h"
#include "KDScreenProgressLine.h"

namespace {

constexpr int kDot = 20;
constexpr int kPitch = 40;
constexpr int kLineWidth = 20;
constexpr int kLineHeight = 3;
constexpr int kLineOffset = 9;

} // namespace

KDScreenProgress::KDScreenProgress(QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags), totalSteps(5), currentStep(1)
{
    for (auto &dot : dots)
        dot = new KDScreenProgressDot(this);
    for (auto &line : lines)
        line = new KDScreenProgressLine(this);
}

void KDScreenProgress::setTotalSteps(int value)
{
    if (value < MinSteps || value > MaxSteps)
        return;
    totalSteps = value;
    updateLayout();
    // Reset before applyStates(): step 8 kept from a longer row would leave all dots of a
    // five-step row done and none current.
    currentStep = 1;
    applyStates();
    emit currentStepChanged();
    emit totalStepsChanged();
}

void KDScreenProgress::setCurrentStep(int value)
{
    if (value <= 0 || value > totalSteps)
        return;
    currentStep = value;
    applyStates();
    emit currentStepChanged();
}

void KDScreenProgress::goToNextStep()
{
    if (currentStep < totalSteps)
        setCurrentStep(currentStep + 1);
}

void KDScreenProgress::goToPreviousStep()
{
    if (currentStep > 1)
        setCurrentStep(currentStep - 1);
}

void KDScreenProgress::applyStates()
{
    const int current = currentStep - 1;
    for (int i = 0; i < totalSteps; ++i) {
        if (i == current) {
            dots[i]->changeState(KDScreenProgressDot::Current);
        } else if (i < current) {
            dots[i]->changeState(KDScreenProgressDot::Done);
            lines[i]->changeState(KDScreenProgressLine::Done);
        } else {
            dots[i]->changeState(KDScreenProgressDot::Upcoming);
            lines[i - 1]->changeState(KDScreenProgressLine::Upcoming);
        }
    }
}

void KDScreenProgress::updateLayout()
{
    const int count = totalSteps;
    if (count < MinSteps || count > MaxSteps)
        return;
    // No line follows the last dot: five steps need 40 * 5 - 20 = 180 pixels, and in a 300-pixel
    // frame the row starts at 60.
    const int needed = kPitch * count - kDot;
    if (width() < needed)
        resize(needed, QFrame::height());
    if (QFrame::height() < kDot)
        resize(width(), kDot);
    const int top = (QFrame::height() - kDot) / 2;
    const int left = (width() - needed) / 2;

    dots[0]->setGeometry(left, top, kDot, kDot);
    dots[0]->show();
    for (int i = 1; i < count; ++i) {
        lines[i - 1]->setGeometry(left + kPitch * i - kLineWidth, top + kLineOffset, kLineWidth,
                                  kLineHeight);
        lines[i - 1]->show();
        dots[i]->setGeometry(left + kPitch * i, top, kDot, kDot);
        dots[i]->show();
    }
    for (int i = count; i < MaxSteps; ++i) {
        dots[i]->hide();
        lines[i - 1]->hide();
    }
}

void KDScreenProgress::showEvent(QShowEvent *event)
{
    updateLayout();
    QFrame::showEvent(event);
}
