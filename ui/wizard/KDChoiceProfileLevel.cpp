/*
 * Lets the parent pick a profile level, suggests one from the birth year and words the sentence
 * above the choice. The choice lives in the KDProfileSelection widget; its profileChanged signal
 * leads to selectProfileLevel, which copies the level here and passes it on. The sentence is not
 * rewritten by that path, so updateTitle has to be called again after a change.
 */
#include "KDChoiceProfileLevel.h"

#include "KDLanguage.h"
#include "KDLogLine.h"
#include "KDLooks.h"
#include "KDProfileSelection.h"
#include "KDStyle.h"
#include "ui_KDChoiceProfileLevel.h"

#include <QDate>

KDChoiceProfileLevel::KDChoiceProfileLevel(QWidget *parent)
    : QWidget(parent), ui(new Ui::KDChoiceProfileLevel)
{
    KDLogLine::trace() << "KDChoiceProfileLevel::KDChoiceProfileLevel IN";
    ui->setupUi(this);
    // The selectors in applyStyle address this widget by that object name and would match nothing
    // without it.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KDChoiceProfileLevel"));
    // A plain widget paints no style-sheet background of its own; the step's
    // colours must show on the wizard's dark frame.
    setAttribute(Qt::WA_StyledBackground);
    selection = new KDProfileSelection(ui->widgetProfileSelection);
    setupLanguage(this, children());
    selection->extendWidth(130);
    selection->extendHeight(70);
    connect(selection, &KDProfileSelection::profileChanged, this,
            &KDChoiceProfileLevel::selectProfileLevel);
    // profileChanged reports changes only, so the level present at the start is read directly.
    selectedLevel = selection->getProfileLevel();
    // Taken after setupLanguage, so it is the translated sentence with its markers still in place.
    titleTemplate = ui->labelInformation->text();
    KDLogLine::trace() << "KDChoiceProfileLevel::KDChoiceProfileLevel OUT";
}

KDChoiceProfileLevel::~KDChoiceProfileLevel()
{
    delete ui;
}

// Each upper bound belongs to its band: 5 is still a child, 6 to 8 the next level, 9 to 12
// pre-teenager, 13 to 17 teenager and 18 adult. A negative age falls into the first band.
KD::UserLevel KDChoiceProfileLevel::levelForAge(int age)
{
    if (age <= 5)
        return KD::LevelChild;
    if (age <= 8)
        return KD::LevelChild6Years;
    if (age <= 12)
        return KD::LevelPreTeenager;
    if (age <= 17)
        return KD::LevelTeenager;
    return KD::LevelAdult;
}

// The age is a plain difference of years: born in 2015 and seen in 2024 gives 9, so pre-teenager,
// even before the birthday.
int KDChoiceProfileLevel::suggestProfileLevel(int birthYear)
{
    const int age = QDate::currentDate().year() - birthYear;
    KDLogLine::info() << "KDChoiceProfileLevel::suggestProfileLevel age " << age;
    selection->setProfileLevel(levelForAge(age));
    selection->setRecommendedText(
        KDLanguage::getInstance()->getCommonText(QStringLiteral("ids_recommandedText")));
    return age;
}

void KDChoiceProfileLevel::updateTitle(const QString &name)
{
    // Starts from the untouched template, so the markers are there again on every call.
    QString title = titleTemplate;
    const auto replaceFirst = [&title](const QString &marker, const QString &by) {
        // Replaces the first occurrence only and leaves the text alone if the marker is missing.
        const int at = title.indexOf(marker);
        if (at >= 0)
            title.replace(at, marker.size(), by);
    };
    // Reads the level from the selection itself, not from selectedLevel; a level without a text
    // key is shown as "Undefined".
    const QString key = KDProfileSelection::levelTextKey(selection->getProfileLevel());
    const QString levelText = key.isEmpty() ? QStringLiteral("Undefined")
                                            : KDLanguage::getInstance()->getCommonText(key);
    replaceFirst(QStringLiteral("[profile level]"),
                 QStringLiteral("&quot;") + levelText + QStringLiteral("&quot;"));
    // The name is a profile's or a Windows account's: shown as typed, never
    // read as markup.
    replaceFirst(QStringLiteral("[profile name]"),
                 QStringLiteral("<b>") + name.toHtmlEscaped() + QStringLiteral("</b>"));
    replaceFirst(QStringLiteral("[p]"), QStringLiteral("<p>"));
    KDLogLine::info() << "currentTitle: " << title.toStdU16String();
    ui->labelInformation->setText(title);
}

KD::UserLevel KDChoiceProfileLevel::getProfileLevel() const
{
    return static_cast<KD::UserLevel>(selectedLevel);
}

void KDChoiceProfileLevel::applyStyle(int textColor, int backgroundColor)
{
    setStyleSheet(QStringLiteral("QWidget#KDChoiceProfileLevel{background-color:")
                  + KD::paletteText(backgroundColor) + QStringLiteral(";}")
                  + QStringLiteral("QWidget#KDChoiceProfileLevel{color:")
                  + KD::paletteText(textColor)
                  + QStringLiteral(";}")
                  // The sentence takes the step's colours, not those its
                  // window gives every label.
                  + KD::transparentText(QStringLiteral("QLabel#labelInformation"),
                                        KD::paletteText(textColor)));
    // The selection has fixed palette indexes, independent of the two arguments.
    selection->setStyleColors(13, 10);
    selection->updateComboStyle(true);
    selection->show();
}

void KDChoiceProfileLevel::selectProfileLevel()
{
    // Stored before the signal, because getProfileLevel returns this copy.
    selectedLevel = selection->getProfileLevel();
    KDLogLine::debug() << "KDChoiceProfileLevel::selectProfileLevel " << int(selectedLevel);
    emit profileLevelIsSelected(getProfileLevel());
}
