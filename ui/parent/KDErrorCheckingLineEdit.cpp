/*
 * Stacks an input field and a message line at fixed heights and switches both between a neutral
 * and an error look. The message is set once at construction, so showing or hiding an error only
 * recolours the border and toggles the label. Edits are passed on as lineEditChanged(), and the
 * owner decides when an error goes away: typing alone does not hide it.
 */
#include "KDErrorCheckingLineEdit.h"

#include "KDColor.h"
#include "KDLanguage.h"
#include "KDLineEdit.h"

#include <QResizeEvent>

namespace {
const char kColorWord[] = "__COLOR__";
const char kLineEditStyle[] = "QLineEdit{color: rgb(0, 0, 0); background-color: rgb(255, 255, 255);"
                              " border: 2px solid __COLOR__; font-family: Arial; font-size: 10pt;}";
const char kLabelStyle[] = "QLabel{background-color: transparent; color: __COLOR__;"
                           " font-family: Arial; font-size: 10pt;}";
// Indexes into the KDColor palette.
constexpr int kNeutralBorder = 7;
constexpr int kErrorColor = 3;
constexpr int kLineEditHeight = 32;
// The field ends at 32, which leaves a gap of 3; the message then reaches down to 60, so a lower
// frame cuts it off.
constexpr int kLabelTop = 35;
constexpr int kLabelHeight = 25;

QString styled(const char *style, int paletteIndex)
{
    return QString::fromLatin1(style).replace(
        QLatin1String(kColorWord), QString::fromStdString(KDColor::instance().color(paletteIndex)));
}
} // namespace

// Both parts are members and also children of this frame. They are destroyed before the QFrame
// base, and so leave its child list before it deletes what remains there.
KDErrorCheckingLineEdit::KDErrorCheckingLineEdit(QWidget *parent)
    : QFrame(parent), lineEdit(this), labelError(this)
{
    lineEdit.setObjectName(QStringLiteral("lineEdit"));
    KD::keepPlaceholderGrey(&lineEdit);
    labelError.setObjectName(QStringLiteral("labelError"));
    labelError.setTextFormat(Qt::PlainText);
    labelError.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labelError.setText(
        KDLanguage::getInstance()->getCommonText(QStringLiteral("ids_incorrectAnswer")));
    labelError.setStyleSheet(styled(kLabelStyle, kErrorColor));
    labelError.hide();
    setBorderColor(kNeutralBorder);
    placeParts();
    connect(&lineEdit, &QLineEdit::textChanged, this, &KDErrorCheckingLineEdit::lineEditChanged);
}

void KDErrorCheckingLineEdit::showError()
{
    setBorderColor(kErrorColor);
    labelError.show();
}

void KDErrorCheckingLineEdit::hideError()
{
    setBorderColor(kNeutralBorder);
    labelError.hide();
}

QString KDErrorCheckingLineEdit::text() const
{
    return lineEdit.text();
}

void KDErrorCheckingLineEdit::setPlaceholderText(const QString &text)
{
    lineEdit.setPlaceholderText(text);
}

void KDErrorCheckingLineEdit::clear()
{
    // Emits lineEditChanged() through the connection if the field held text.
    lineEdit.clear();
}

void KDErrorCheckingLineEdit::focusLineEdit()
{
    lineEdit.setFocus(Qt::OtherFocusReason);
}

void KDErrorCheckingLineEdit::resizeEvent(QResizeEvent *event)
{
    placeParts();
    QFrame::resizeEvent(event);
}

void KDErrorCheckingLineEdit::placeParts()
{
    // No layout manages the parts, so each resize has to place them again.
    lineEdit.setGeometry(0, 0, width(), kLineEditHeight);
    labelError.setGeometry(0, kLabelTop, width(), kLabelHeight);
}

void KDErrorCheckingLineEdit::setBorderColor(int paletteIndex)
{
    lineEdit.setStyleSheet(styled(kLineEditStyle, paletteIndex));
}
