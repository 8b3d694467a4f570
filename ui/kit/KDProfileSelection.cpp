/*
 * Lets the user pick a profile level from a drop-down list and shows the picture and description
 * that go with it. One table, kOffered, supplies the list's rows, text keys and image names, and
 * each row carries its level as item data. A change of row, by the user or through
 * setProfileLevel, runs the index-changed slot, which stores the level, refreshes the button,
 * picture and description, and then emits profileChanged. The remaining methods restyle or stretch
 * the form's widgets.
 */
#include "KDProfileSelection.h"

#include "KDLanguage.h"
#include "KDLogLine.h"
#include "KDLooks.h"
#include "KDStyle.h"
#include "ui_KDProfileSelection.h"

using KD::commonText;

namespace {

// Ties a level to its text keys and picture. A new selectable level needs a row in kOffered, and
// its value must also pass the 0 to 6 check in the index-changed slot.
struct LevelEntry
{
    KD::UserLevel level;
    const char *textKey;
    const char *image; // without ".png"; the disabled variant adds "_Disable"
    const char *descriptionKey;
};

// The list's order; the parent level is never offered.
const LevelEntry kOffered[] = {
    {KD::LevelChild, "ids_profileChild", ":/images/ChildProfile", "ids_profileChildDescription"},
    {KD::LevelChild6Years, "ids_profileChild6", ":/images/6YearsOld",
     "ids_profileChild6Description"},
    {KD::LevelPreTeenager, "ids_profilePreTeenager", ":/images/PreTeenager",
     "ids_profilePreTeenagerDescription"},
    {KD::LevelTeenager, "ids_profileTeenager", ":/images/Teenager",
     "ids_profileTeenagerDescription"},
    {KD::LevelAdult, "ids_profileAdult", ":/images/AdultProfile", "ids_profileAdultDescription"},
    {KD::LevelCustom, "ids_profileCustom", ":/images/Custom", "ids_profileCustomDescription"},
};

// Returns null for a level that is not in the list, the parent level included, so callers must
// test the result.
const LevelEntry *offeredEntry(KD::UserLevel level)
{
    for (const LevelEntry &entry : kOffered)
        if (entry.level == level)
            return &entry;
    return nullptr;
}

// Replaces only the first occurrence, working on its own copy of the text; without the marker the
// text comes back unchanged.
QString replaceFirst(QString text, const QString &marker, const QString &by)
{
    const int at = text.indexOf(marker);
    if (at >= 0)
        text.replace(at, marker.size(), by);
    return text;
}

} // namespace

KDProfileSelection::KDProfileSelection(QWidget *parent)
    : QWidget(parent), ui(new Ui::KDProfileSelection)
{
    KDLogLine::trace() << "KDProfileSelection::KDProfileSelection IN";
    ui->setupUi(this);
    // setStyleColors builds a "QWidget#name" selector from the object name, so the name must not
    // be empty.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KDProfileSelection"));
    styleList(QStringLiteral(":/images/DownArrow_Black.png"));
    ui->comboBoxProfileList->setContextMenuPolicy(Qt::NoContextMenu);
    ui->comboBoxProfileList->setEnabled(!disabled);
    ui->pushButtonCurrentProfile->setEnabled(!disabled);
    ui->labelTitle->hide();
    fillProfileList();
    ui->comboBoxProfileList->setCurrentIndex(0);
    KDLogLine::trace() << "KDProfileSelection::KDProfileSelection OUT";
}

KDProfileSelection::~KDProfileSelection()
{
    delete ui;
}

// The parent level has a name although it cannot be selected; any other level outside the table
// gives an empty string.
QString KDProfileSelection::levelTextKey(KD::UserLevel level)
{
    if (const LevelEntry *entry = offeredEntry(level))
        return QLatin1String(entry->textKey);
    return level == KD::LevelParent ? QStringLiteral("ids_profileParent") : QString();
}

// Adds the suffix to the table's base name: the teenager level gives ":/images/Teenager.png", or
// ":/images/Teenager_Disable.png" when disabled. A level outside the table, the parent one
// included, gives an empty string.
QString KDProfileSelection::levelImage(KD::UserLevel level, bool disabled)
{
    const LevelEntry *entry = offeredEntry(level);
    if (!entry)
        return QString();
    return QLatin1String(entry->image)
           + (disabled ? QLatin1String("_Disable.png") : QLatin1String(".png"));
}

QString KDProfileSelection::levelDescriptionKey(KD::UserLevel level)
{
    if (const LevelEntry *entry = offeredEntry(level))
        return QLatin1String(entry->descriptionKey);
    return level == KD::LevelParent ? QStringLiteral("ids_profileParentDescription") : QString();
}

// The level is stored under Qt::UserRole, addItem's default role for data; setProfileLevel
// searches by it and the index-changed slot reads it back, so neither depends on the row order.
void KDProfileSelection::fillProfileList()
{
    ui->comboBoxProfileList->clear();
    for (const LevelEntry &entry : kOffered)
        ui->comboBoxProfileList->addItem(QIcon(), commonText(entry.textKey), int(entry.level));
}

KD::UserLevel KDProfileSelection::getProfileLevel() const
{
    return static_cast<KD::UserLevel>(level);
}

// The level is kept even when no row carries it, as with the parent level; the list then stays on
// its current row and the slot does not run. Selecting a different row runs the slot, so a call
// from code also emits profileChanged, while setting the row already current emits nothing.
void KDProfileSelection::setProfileLevel(KD::UserLevel value)
{
    KDLogLine::debug() << "KDProfileSelection::setProfileLevel " << int(value);
    level = value;
    const int index = ui->comboBoxProfileList->findData(int(value), Qt::UserRole, Qt::MatchExactly);
    if (index >= 0)
        ui->comboBoxProfileList->setCurrentIndex(index);
}

void KDProfileSelection::setSelectionDisabled(bool value)
{
    disabled = value;
    // Must follow the assignment, since the picture's file name depends on the disabled flag.
    loadProfileImage();
    ui->comboBoxProfileList->setEnabled(!disabled);
    ui->pushButtonCurrentProfile->setEnabled(!disabled);
}

// Appends the text to the current profile's name on the button. It lasts until the next change of
// row, which writes the bare name again, so call this after choosing the level.
void KDProfileSelection::setRecommendedText(const QString &text)
{
    ui->pushButtonCurrentProfile->setText(ui->comboBoxProfileList->currentText() + QLatin1Char(' ')
                                          + text);
}

void KDProfileSelection::on_comboBoxProfileList_currentIndexChanged(int index)
{
    const int data = ui->comboBoxProfileList->itemData(index, Qt::UserRole).toInt();
    // The range check comes before the narrowing to uint8_t; a value outside it leaves the
    // previous level in place.
    if (data >= 0 && data <= 6)
        level = uint8_t(data);
    ui->pushButtonCurrentProfile->setText(ui->comboBoxProfileList->currentText());
    // Both loaders read the level through getProfileLevel, so it has to be stored before them. The
    // signal comes last, so that listeners find the widget already up to date.
    loadProfileImage();
    loadProfileInformation();
    emit profileChanged();
}

// The button stands in for the list's own arrow: one click opens the list, and a click while it is
// open closes it.
void KDProfileSelection::on_pushButtonCurrentProfile_clicked()
{
    if (ui->comboBoxProfileList->isPopupShown())
        ui->comboBoxProfileList->hidePopup();
    else
        ui->comboBoxProfileList->showPopup();
}

// The picture is drawn as a style-sheet background, so any pixmap or text the label holds is
// cleared first.
void KDProfileSelection::loadProfileImage()
{
    ui->labelProfileImage->clear();
    ui->labelProfileImage->setStyleSheet(
        QStringLiteral("QLabel#labelProfileImage{background-image:url(")
        + levelImage(getProfileLevel(), disabled) + QStringLiteral(");}"));
}

void KDProfileSelection::loadProfileInformation()
{
    const QString key = levelDescriptionKey(getProfileLevel());
    QString text = key.isEmpty() ? QString() : KDLanguage::getInstance()->getCommonText(key);
    // Turns "[b]Adult[bb]" into "<b>Adult</b>". "[b]" does not match inside "[bb]", so the order
    // of the steps does not matter. Only the first of each marker is replaced.
    text = replaceFirst(text, QStringLiteral("[b]"), QStringLiteral("<b>"));
    text = replaceFirst(text, QStringLiteral("[bb]"), QStringLiteral("</b>"));
    text = replaceFirst(text, QStringLiteral("[p]"), QStringLiteral("<p>"));
    ui->labelProfileInformation->setText(text);
}

// Builds the list's complete style sheet, because setStyleSheet replaces the previous one; only
// the arrow picture differs between callers.
void KDProfileSelection::styleList(const QString &arrowImage)
{
    const auto c = [](int index) { return KD::paletteText(index); };
    ui->comboBoxProfileList->setStyleSheet(
        QStringLiteral("QComboBox QAbstractItemView{background-color:") + c(13)
        + QStringLiteral(";selection-background-color:") + c(16) + QStringLiteral(";color:") + c(10)
        + QStringLiteral(";font-size:14pt;}")
        + QStringLiteral("QComboBox{font:bold 12px \"Arial\";background-color:transparent;color:")
        + c(10) + QStringLiteral(";border:none;border-radius:0px;selection-color:") + c(13)
        + QStringLiteral(";selection-background-color:") + c(14) + QStringLiteral(";}")
        + QStringLiteral("QComboBox::down-arrow{image:url(") + arrowImage
        + QStringLiteral(");width:16px;height:16px;border:none;}")
        + QStringLiteral("QComboBox::drop-down{border:none;color:") + c(1)
        + QStringLiteral(";selection-color:") + c(13)
        + QStringLiteral(";selection-background-color:") + c(14) + QStringLiteral(";}")
        + KD::noFocusFrame(QStringLiteral("QComboBox"))
        + KD::noFocusFrame(QStringLiteral("QComboBox QAbstractItemView"))
        + KD::noFocusFrame(QStringLiteral("QComboBox QAbstractItemView::item")));
}

// Both arguments are palette indices, not colour values. Each sheet names its widget by object
// name, so the rules do not spread to child widgets. The drop-down list keeps the colours from
// styleList.
void KDProfileSelection::setStyleColors(int textColor, int backgroundColor)
{
    const QString text = KD::paletteText(textColor);
    const QString background = KD::paletteText(backgroundColor);
    const QString colours = QStringLiteral("{color:") + text + QStringLiteral(";background-color:")
                            + background + QStringLiteral(";border:none;}");
    setStyleSheet(QStringLiteral("QWidget#") + objectName() + QStringLiteral("{background-color:")
                  + background + QStringLiteral(";border:none;}"));
    ui->widgetBackground->setStyleSheet(QStringLiteral("QWidget#widgetBackground")
                                        + QStringLiteral("{background-color:") + background
                                        + QStringLiteral(";border:none;}"));
    ui->labelTitle->setStyleSheet(QStringLiteral("QLabel#labelTitle") + colours);
    ui->labelProfileInformation->setStyleSheet(QStringLiteral("QLabel#labelProfileInformation")
                                               + colours);
    // The line is a label filled with the text colour, so it stands out from the background.
    ui->labelHorizontalLine->setStyleSheet(QStringLiteral("QLabel#labelHorizontalLine")
                                           + QStringLiteral("{background-color:") + text
                                           + QStringLiteral(";border:none;}"));
    ui->pushButtonCurrentProfile->setStyleSheet(
        QStringLiteral("QPushButton#pushButtonCurrentProfile{color:") + text
        + QStringLiteral(";background-color:") + background
        + QStringLiteral(";border:none;text-align:left;}")
        + KD::noFocusFrame(QStringLiteral("QPushButton#pushButtonCurrentProfile")));
}

// True switches to the other arrow picture; false changes nothing and does not bring the first
// arrow back.
void KDProfileSelection::updateComboStyle(bool update)
{
    if (update)
        styleList(QStringLiteral(":/images/DownArrow.png"));
}

// Adds to the current height, so calls accumulate: two calls with 10 make the widget 20 taller.
// The background and the description take up the extra space.
void KDProfileSelection::extendHeight(int pixels)
{
    resize(width(), height() + pixels);
    // The casts give the list's elements one common type, without which the braced list could not
    // be deduced.
    for (QWidget *widget : {static_cast<QWidget *>(ui->widgetBackground),
                            static_cast<QWidget *>(ui->labelProfileInformation)})
        widget->resize(widget->width(), widget->height() + pixels);
}

// Widens the form by a relative amount, like extendHeight, but the picture keeps its size and is
// centred again.
void KDProfileSelection::extendWidth(int pixels)
{
    resize(width() + pixels, height());
    for (QWidget *widget : {static_cast<QWidget *>(ui->widgetBackground),
                            static_cast<QWidget *>(ui->comboBoxProfileList),
                            static_cast<QWidget *>(ui->labelHorizontalLine),
                            static_cast<QWidget *>(ui->labelProfileInformation),
                            static_cast<QWidget *>(ui->pushButtonCurrentProfile)})
        widget->resize(widget->width() + pixels, widget->height());
    QLabel *image = ui->labelProfileImage;
    // Uses the background's new width, so it must come after the loop: with a background of 300
    // and a picture of 80, x becomes 110.
    image->move((ui->widgetBackground->width() - image->width()) / 2, image->y());
}
