/*
 * Paints a connecting line as a label with nothing but a background colour. A state change
 * rebuilds the style sheet from the template, applies it and then emits, even when the state is
 * the same.
 */
#include "KDScreenProgressLine.h"

#include "KDStyle.h"

namespace {

const QString &styleTemplate()
{
    static const QString text
        = QStringLiteral(" KDScreenProgressLine {\tbackground-color: __BACKGROUND_COLOR__; }");
    return text;
}

} // namespace

KDScreenProgressLine::KDScreenProgressLine(QWidget *parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
    , lineWidth(20)
    , lineHeight(3)
    , doneColor(KDColor::Color(14))
    , upcomingColor(KDColor::Color(13))
    , state(Done)
{
    updateStyle();
}

void KDScreenProgressLine::changeState(State newState)
{
    state = newState;
    updateStyle();
    emit stateChanged(state);
}

void KDScreenProgressLine::updateStyle()
{
    const KDColor::Color color = state == Upcoming ? upcomingColor : doneColor;
    style = styleTemplate();
    style.replace(QLatin1String("__BACKGROUND_COLOR__"), KD::paletteText(color));
    setStyleSheet(style);
}

void KDScreenProgressLine::showEvent(QShowEvent *event)
{
    setText(QString());
    // Must agree with kLineWidth and kLineHeight in KDScreenProgress.cpp, or showing a line would
    // undo the size its row gave it.
    resize(lineWidth, lineHeight);
    QLabel::showEvent(event);
}
