/*
 * Keeps one flag and two ready-made style sheets, one for each state. The two main image setters
 * store a path and rebuild both sheets, but the sheet in use changes only when applyState or
 * showEvent sets one. Clicks and setActive both end in applyState, which stores the flag, sets the
 * sheet and then emits the signal of the new state.
 */
#include "KDButtonToggle.h"

#include "KDCursor.h"

#include <QEvent>
#include <QPixmap>

namespace {

// The selectors name the class, so they bind to this class's own name as
// the meta-object reports it.
const QString &styleTemplate()
{
    static const QString text = QStringLiteral(
        "KDButtonToggle {\tcolor : white;\tborder:none;\tbackground-image:url(__IMAGE__);} "
        "KDButtonToggle:pressed {\tcolor : white;\tbackground-image:url(__IMAGE__);} "
        "KDButtonToggle:disabled {\tcolor : white;\tbackground-image:url(__DISABLED__);} ");
    return text;
}

QString fillTemplate(const QString &image, const QString &disabledImage)
{
    QString style = styleTemplate();
    style.replace(QLatin1String("__IMAGE__"), image);
    style.replace(QLatin1String("__DISABLED__"), disabledImage);
    return style;
}

} // namespace

KDButtonToggle::KDButtonToggle(QWidget *parent) : QPushButton(parent), active(true)
{
    updateCursor();
    connect(this, &QPushButton::clicked, this, &KDButtonToggle::toggleButtonClick);
}

void KDButtonToggle::setActiveImage(const QString &path)
{
    activeImage = path;
    updateStyleSheets();
    resize(QPixmap(path).size());
}

void KDButtonToggle::setInactiveImage(const QString &path)
{
    inactiveImage = path;
    updateStyleSheets();
    resize(QPixmap(path).size());
}

void KDButtonToggle::setActiveDisabledImage(const QString &path)
{
    activeDisabledImage = path;
}

void KDButtonToggle::setInactiveDisabledImage(const QString &path)
{
    inactiveDisabledImage = path;
}

void KDButtonToggle::updateStyleSheets()
{
    activeStyle = fillTemplate(activeImage, activeDisabledImage);
    inactiveStyle = fillTemplate(inactiveImage, inactiveDisabledImage);
}

// The comparison also ends signal loops: a slot of actived() that calls setActive(true) finds the
// flag already set, and nothing is emitted again.
void KDButtonToggle::setActive(bool value)
{
    if (value != active)
        applyState(value);
}

// A click flips the state, so it needs no comparison with the old value.
void KDButtonToggle::toggleButtonClick()
{
    applyState(!active);
}

void KDButtonToggle::applyState(bool value)
{
    active = value;
    setStyleSheet(active ? activeStyle : inactiveStyle);
    if (active)
        emit actived();
    else
        emit inactived();
}

void KDButtonToggle::updateCursor()
{
    KD::setHoverCursor(this, isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void KDButtonToggle::changeEvent(QEvent *event)
{
    // Qt sends this event also when a parent is enabled or disabled, so the cursor follows that
    // too.
    if (event->type() == QEvent::EnabledChange)
        updateCursor();
    QPushButton::changeEvent(event);
}

void KDButtonToggle::showEvent(QShowEvent *event)
{
    // Forms give the button any size and caption; shown, it is exactly its
    // image.
    setFlat(true);
    setActiveImage(activeImage);
    setInactiveImage(inactiveImage);
    // The inactive setter has just sized the button to its own image; the active image's size is
    // the one kept, in either state.
    resize(QPixmap(activeImage).size());
    setStyleSheet(active ? activeStyle : inactiveStyle);
    setText(QString());
    QPushButton::showEvent(event);
}
