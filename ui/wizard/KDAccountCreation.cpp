/*
 * Collects a child's name and birth year and reports through signals whether they are complete
 * enough to go on. Edits of the name arrive in checkInputName and changes of the year in the combo
 * box slot; each stores its value first and then emits profileIsSet. profileLevelSuggested carries
 * no data, so a listener fetches the year with getBirthYear.
 */
#include "KDAccountCreation.h"

#include "KDLineEdit.h"
#include "KDLogLine.h"
#include "KDLooks.h"
#include "KDPasswordRules.h"
#include "KDProfileNameRules.h"
#include "KDStyle.h"
#include "KDVerdictLooks.h"
#include "ui_KDAccountCreation.h"

#include <QAbstractItemView>
#include <QDate>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

int currentYear()
{
    return QDate::currentDate().year();
}

QString yearComboStyle()
{
    const auto c = [](int index) { return KD::paletteText(index); };
    return QStringLiteral("QComboBox#comboBoxYearSelection{font-weight:bold;font-size:12px;color:")
           + c(1) + QStringLiteral(";border:1px solid gray;selection-color:") + c(13)
           + QStringLiteral(";selection-background-color:") + c(1) + QStringLiteral(";}")
           + QStringLiteral("QComboBox#comboBoxYearSelection::drop-down{border:none;"
                            "padding-left:-10px;}")
           + QStringLiteral("QComboBox#comboBoxYearSelection::down-arrow{"
                            "image:url(:/images/CBDownArrow.png);width:16px;height:16px;"
                            "border:none;}")
           + QStringLiteral("QComboBox#comboBoxYearSelection QAbstractItemView{background-color:")
           + c(10) + QStringLiteral(";selection-background-color:") + c(1)
           + QStringLiteral(";color:") + c(1) + QStringLiteral(";font-size:14pt;}")
           + QStringLiteral("QComboBox#comboBoxYearSelection QScrollBar:vertical{"
                            "background:rgb(230,230,230);width:12px;border:none;}"
                            "QComboBox#comboBoxYearSelection QScrollBar::handle:vertical{"
                            "background:rgb(160,160,160);max-height:20px;}");
}

} // namespace

// setupUi comes first, as all later steps use its widgets. It also connects the combo box slot by
// its name, so filling the years already runs that slot, before anyone outside can be connected to
// the signals.
KDAccountCreation::KDAccountCreation(QWidget *parent)
    : QWidget(parent), ui(new Ui::KDAccountCreation)
{
    KDLogLine::trace() << "KDAccountCreation::KDAccountCreation IN";
    ui->setupUi(this);
    KD::keepPlaceholderGrey(ui->lineEditName);
    setupLanguage(this, children());
    setUpYears();
    connect(ui->lineEditName, &QLineEdit::textChanged, this, &KDAccountCreation::checkInputName);
    KDVerdictLooks::setFrameColour(ui->labelBorderName, KDPasswordRules::RefusedColour);
    ui->labelLevelName->setStyleSheet(KD::transparentText(
        QStringLiteral("QLabel#labelLevelName"), KD::paletteText(KDPasswordRules::RefusedColour)));
    hideError();
    ui->lineEditName->setMaxLength(KDProfileNameRules::MaximumLength);
    ui->lineEditName->setFocus();
    KDLogLine::trace() << "KDAccountCreation::KDAccountCreation OUT";
}

KDAccountCreation::~KDAccountCreation()
{
    // Frees only the structure of pointers; the widgets are children of this one and go with it.
    delete ui;
}

void KDAccountCreation::setUpYears()
{
    QComboBox *combo = ui->comboBoxYearSelection;
    const int year = currentYear();
    for (int y = year - OldestAge; y <= year; ++y)
        combo->addItem(QString::number(y));
    // The list starts at the oldest year, so the index is a distance from it. In 2024 it holds
    // 2006 to 2024, and index 18 - 13 = 5 is 2011.
    combo->setCurrentIndex(OldestAge - DefaultAge);
    readYear();
    combo->setStyleSheet(yearComboStyle());
    combo->setMaxVisibleItems(combo->maxVisibleItems() + 3);
    QAbstractItemView *list = combo->view();
    for (QWidget *widget : {static_cast<QWidget *>(combo), static_cast<QWidget *>(list),
                            static_cast<QWidget *>(list->verticalScrollBar())})
        widget->setContextMenuPolicy(Qt::NoContextMenu);
    // The popup list acts on a button's release; a right-button release would
    // pick a year the parent only pointed at.
    list->viewport()->installEventFilter(this);
}

void KDAccountCreation::readYear()
{
    birthYear = ui->comboBoxYearSelection->currentText().toInt();
}

void KDAccountCreation::setName(const QString &text)
{
    // If the field's text changes, setText runs checkInputName, which stores the trimmed form over
    // this one. If the field already holds the text no signal comes, and this assignment alone
    // sets the name.
    name = text;
    ui->lineEditName->setText(text);
}

// Needs a name of 2 up to the maximum number of characters and a year no older than the list's
// first. The initial -1 and the 0 that toInt gives for unreadable text both fail that last test.
bool KDAccountCreation::isProfileValid() const
{
    if (name.size() < 2 || name.size() > KDProfileNameRules::MaximumLength)
        return false;
    // The placeholder typed in as a name is no name. Without texts there is
    // no placeholder, and every name would "contain" the empty one.
    const QString placeholder = ui->lineEditName->placeholderText().toLower();
    if (!placeholder.isEmpty() && name.toLower().contains(placeholder))
        return false;
    return birthYear >= currentYear() - OldestAge;
}

// The message stays until the name is edited, when checkInputName hides it.
void KDAccountCreation::showError(const QString &text)
{
    ui->labelLevelName->setText(text);
    ui->labelLevelName->show();
    ui->labelBorderName->show();
}

void KDAccountCreation::hideError()
{
    ui->labelLevelName->hide();
    ui->labelBorderName->hide();
}

void KDAccountCreation::requestLevelSuggestion()
{
    KDLogLine::trace() << "KDAccountCreation::requestLevelSuggestion IN";
    readYear();
    emit profileLevelSuggested();
    KDLogLine::trace() << "KDAccountCreation::requestLevelSuggestion OUT";
}

void KDAccountCreation::checkInputName(const QString &text)
{
    // Trimmed before judging, so " A " counts as one character and is refused.
    name = text.trimmed();
    hideError();
    emit profileIsSet(isProfileValid());
}

// The slot's name ties it to the combo box and the signal; renaming either one breaks the
// connection without a compile error.
void KDAccountCreation::on_comboBoxYearSelection_currentIndexChanged(const QString &text)
{
    KDLogLine::trace() << "KDAccountCreation::on_comboBoxYearSelection_currentIndexChanged IN";
    birthYear = text.toInt();
    emit profileIsSet(isProfileValid());
    emit profileLevelSuggested();
    KDLogLine::trace() << "KDAccountCreation::on_comboBoxYearSelection_currentIndexChanged OUT";
}

bool KDAccountCreation::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows the release before the list sees it. The filter sits on the
    // viewport, which is where an item view receives its mouse events.
    if (watched == ui->comboBoxYearSelection->view()->viewport()
        && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
        return true;
    return QWidget::eventFilter(watched, event);
}

void KDAccountCreation::showEvent(QShowEvent *event)
{
    setTabOrder(ui->lineEditName, ui->comboBoxYearSelection);
    ui->lineEditName->setFocus();
    readYear();
    // Repeated at every showing, so the listener's state matches this step again after another
    // step was open.
    emit profileIsSet(isProfileValid());
    QWidget::showEvent(event);
}
