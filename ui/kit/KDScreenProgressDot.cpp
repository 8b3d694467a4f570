/*
 * Paints a step's dot purely through a style sheet. Each state has its own pair of palette
 * colours, and changeState() stores the state, rebuilds the sheet from a shared template and only
 * then emits, so a slot finds the dot already restyled.
 */
#include "KDScreenProgressDot.h"

#include "KDStyle.h"

namespace {

// The selector names the class, so it binds to this class's own name as the
// meta-object reports it.
const QString &styleTemplate()
{
    static const QString text
        = QStringLiteral(" KDScreenProgressDot {\tborder: 2px solid __BORDER_COLOR__;"
                         "\tborder-radius: __BORDER_RADIUS__;"
                         "\tbackground-color: __BACKGROUND_COLOR__; }");
    return text;
}

} // namespace

KDScreenProgressDot::KDScreenProgressDot(QWidget *parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
    , radius(10)
    , doneBackground(KDColor::Color(14))
    , doneBorder(KDColor::Color(14))
    , currentBackground(KDColor::Color(14))
    , currentBorder(KDColor::Color(13))
    , upcomingBackground(KDColor::Color(13))
    , upcomingBorder(KDColor::Color(13))
    , state(Done)
{
    updateStyle();
}

void KDScreenProgressDot::changeState(State newState)
{
    state = newState;
    updateStyle();
    emit stateChanged(state);
}

void KDScreenProgressDot::updateStyle()
{
    // Done doubles as the fallback: a state other than Current or Upcoming keeps these two
    // colours.
    KDColor::Color background = doneBackground;
    KDColor::Color border = doneBorder;
    if (state == Current) {
        background = currentBackground;
        border = currentBorder;
    } else if (state == Upcoming) {
        background = upcomingBackground;
        border = upcomingBorder;
    }
    // The replacements work on the member's own copy, so the shared template keeps its
    // placeholders for the next call.
    style = styleTemplate();
    style.replace(QLatin1String("__BORDER_COLOR__"), KD::paletteText(border));
    style.replace(QLatin1String("__BACKGROUND_COLOR__"), KD::paletteText(background));
    style.replace(QLatin1String("__BORDER_RADIUS__"), QString::number(radius));
    setStyleSheet(style);
}

void KDScreenProgressDot::showEvent(QShowEvent *event)
{
    setText(QString());
    // Twice the radius, 10, gives a 20-pixel square, which the corner radius turns into a circle.
    // It equals kDot in KDScreenProgress.cpp; change both together.
    resize(2 * radius, 2 * radius);
    QLabel::showEvent(event);
}
