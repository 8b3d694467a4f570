/*
 * Shows one address in a line that can be selected, edited in place or offered for deletion.
 * Selecting reveals the two buttons; the edit button and Enter both go through switchEditMode(),
 * which opens an edit or confirms it and reports through editText(). The line deletes nothing
 * itself: deleteThis() leaves that to its owner. The editing flag, the field's enabled state and
 * the edit button's picture have to change together.
 */
#include "KDURLLine.h"
#include "ui_KDURLLine.h"

#include "KDLooks.h"
#include "KDPushButton.h"
#include "KDStyle.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

QString fieldStyle(int background)
{
    return QStringLiteral("QLineEdit#lineEditText{border:none;}")
           + QStringLiteral("QLineEdit#lineEditText{background-color:")
           + KD::paletteText(background) + QStringLiteral(";}")
           + QStringLiteral("QLineEdit#lineEditText{color:") + KD::paletteText(10)
           + QStringLiteral(";}");
}

QString buttonStyle(const char *button, const char *image)
{
    const QString selector = QStringLiteral("QPushButton#") + QLatin1String(button);
    return selector + QStringLiteral("{border:none;}") + selector
           + QStringLiteral("{background-color:transparent;}") + selector
           + QStringLiteral("{background-image:url(:/images/") + QLatin1String(image)
           + QStringLiteral(");}");
}

} // namespace

KDURLLine::KDURLLine(QWidget *parent)
    : QWidget(parent), ui(new Ui::KDURLLine), editing(false), selected(false)
{
    ui->setupUi(this);
    // A QWidget subclass paints no style-sheet background of its own; the
    // selected line's colour must show.
    setAttribute(Qt::WA_StyledBackground, true);
    ui->lineEditText->setEnabled(false);
    // The editing flag is already false here, so the field's text is left alone.
    setSelected(false);
    updateEditButton();
    ui->pushButtonDelete->setStyleSheet(buttonStyle("pushButtonDelete", "Delete.png"));
    ui->pushButtonDelete->setToolTip(QStringLiteral("Supprimer"));
    unselectedStyle = styleSheet();
}

KDURLLine::~KDURLLine()
{
    delete ui;
}

void KDURLLine::setText(const QString &text)
{
    ui->lineEditText->setText(text);
}

QString KDURLLine::text() const
{
    return ui->lineEditText->text();
}

bool KDURLLine::isEditing() const
{
    return editing;
}

// Selecting changes colours and buttons but neither starts nor ends an edit. Deselecting ends one
// without emitting editText(), so an owner that counts on that signal has to handle this case
// itself.
void KDURLLine::setSelected(bool value)
{
    selected = value;
    if (value) {
        ui->lineEditText->setStyleSheet(fieldStyle(17));
        setStyleSheet(
            KD::backgroundColour(QStringLiteral("QWidget#KDURLLine"), KD::paletteText(17)));
        for (KDPushButton *button : {ui->pushButtonEdit, ui->pushButtonDelete}) {
            button->show();
            button->setEnabled(true);
        }
        return;
    }
    ui->lineEditText->setStyleSheet(fieldStyle(13));
    setStyleSheet(unselectedStyle);
    for (KDPushButton *button : {ui->pushButtonEdit, ui->pushButtonDelete}) {
        button->hide();
        button->setEnabled(false);
    }
    // Leaving the line abandons an edit: what was typed was never confirmed,
    // so the line shows the address it stands for again.
    if (editing)
        ui->lineEditText->setText(restoreText);
    ui->lineEditText->setEnabled(false);
    editing = false;
    updateEditButton();
}

// Meant for use once an edit has begun, since restoreText is filled on entering edit mode.
// Confirming leaves restoreText untouched, so this can also take back an address that was just
// confirmed. No signal is sent.
void KDURLLine::cancelEditing()
{
    ui->lineEditText->setText(restoreText);
    ui->lineEditText->setEnabled(false);
    editing = false;
    updateEditButton();
}

void KDURLLine::on_pushButtonDelete_clicked()
{
    emit deleteThis();
}

void KDURLLine::on_pushButtonEdit_clicked()
{
    switchEditMode();
    updateEditButton();
}

// A disabled field takes no keys, so Enter arrives during an edit and confirms it.
void KDURLLine::on_lineEditText_returnPressed()
{
    switchEditMode();
    updateEditButton();
}

void KDURLLine::switchEditMode()
{
    const QString base = QStringLiteral("QLineEdit#lineEditText{background-color:")
                         + KD::paletteText(13) + QStringLiteral(";}")
                         + QStringLiteral("QLineEdit#lineEditText{color:") + KD::paletteText(10)
                         + QStringLiteral(";}");
    QString style;
    bool changed = false;
    QLineEdit *field = ui->lineEditText;
    if (!editing) {
        style = base + QStringLiteral("QLineEdit#lineEditText{border: 1px solid black;}");
        currentText = field->text();
        restoreText = field->text();
        field->setEnabled(true);
        field->setFocus();
        editing = true;
    } else {
        style = base + QStringLiteral("QLineEdit#lineEditText{border:none;}");
        editing = false;
        field->setEnabled(false);
        const QString typed = field->text();
        // Spaces added around the old address do not count as a change: "a.fr" retyped as "a.fr "
        // goes back to "a.fr" and changed stays false. The exact comparison is needed for an old
        // address that has outer spaces itself, which trimming would make differ. A new address is
        // kept as typed, untrimmed.
        if (typed == currentText || typed.trimmed() == currentText) {
            field->setText(currentText);
        } else {
            currentText = typed;
            changed = true;
        }
    }
    // Sends (true, false) when an edit opens and (false, changed) when it is confirmed. Directly
    // connected slots run before the style below is set and before the caller refreshes the
    // button, so they must not delete the line on the spot; deleteLater() suits.
    emit editText(editing, changed);
    field->setStyleSheet(style);
}

void KDURLLine::updateEditButton()
{
    if (editing) {
        ui->pushButtonEdit->setStyleSheet(buttonStyle("pushButtonEdit", "Edit_Confirm.png"));
        ui->pushButtonEdit->setToolTip(QStringLiteral("Valider"));
    } else {
        ui->pushButtonEdit->setStyleSheet(buttonStyle("pushButtonEdit", "Edit.png"));
        ui->pushButtonEdit->setToolTip(QStringLiteral("Éditer"));
    }
}

void KDURLLine::keyPressEvent(QKeyEvent *event)
{
    // Escape drops the edit and, unlike cancelEditing(), tells the owner. Returning without the
    // base call keeps the key accepted, so a surrounding dialog does not close on it; outside an
    // edit the key travels on as usual.
    if (editing && event->key() == Qt::Key_Escape) {
        ui->lineEditText->setText(restoreText);
        ui->lineEditText->setEnabled(false);
        editing = false;
        updateEditButton();
        emit editText(false, false);
        return;
    }
    QWidget::keyPressEvent(event);
}
