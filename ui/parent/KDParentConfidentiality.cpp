/*
 * Holds one yes or no in allow and redraws the button whenever it is set. loadData() copies the
 * stored choice into allow, a click flips only that copy, and submitData() passes it on if it then
 * differs from the stored one. Flipping twice therefore sends nothing.
 */
#include "KDParentConfidentiality.h"

#include "KDDataManager.h"
#include "KDLogLine.h"
#include "KDLooks.h"
#include "KDTraceScope.h"
#include "ui_KDParentConfidentiality.h"

KDParentConfidentiality::KDParentConfidentiality(QWidget *parent)
    : QWidget(parent), ui(new Ui::KDParentConfidentiality)
{
    KDTraceScope trace("KDParentConfidentiality::KDParentConfidentiality");
    ui->setupUi(this);
    setupLanguage(this, children());
    // allow is still false here, so the page shows the off picture until loadData() runs.
    updateButton();
}

KDParentConfidentiality::~KDParentConfidentiality()
{
    delete ui;
}

// setupUi() connects this slot by its name, so the slot and the button have to be renamed
// together.
void KDParentConfidentiality::on_pushButtonActivation_clicked()
{
    KDTraceScope trace("KDParentConfidentiality::on_pushButtonActivation_clicked");
    allow = !allow;
    updateButton();
}

void KDParentConfidentiality::loadData()
{
    KDTraceScope trace("KDParentConfidentiality::loadData");
    allow = KDDataManager::instance()->getAllowStatistic() != 0;
    KDLogLine::info() << "Allow statistic" << (allow ? " 1" : " 0");
    updateButton();
}

bool KDParentConfidentiality::isDataChanged()
{
    KDTraceScope trace("KDParentConfidentiality::isDataChanged");
    // Both sides are yes or no: a stored 2 and allow == true count as unchanged.
    return allow != (KDDataManager::instance()->getAllowStatistic() != 0);
}

void KDParentConfidentiality::submitData()
{
    KDTraceScope trace("KDParentConfidentiality::submitData");
    if (isDataChanged())
        KDDataManager::instance()->changeAllowStatistic(allow);
}

void KDParentConfidentiality::updateButton()
{
    // The switch's picture says its state.
    const QString picture
        = allow ? QStringLiteral(":/images/Active.png") : QStringLiteral(":/images/InActive.png");
    ui->pushButtonActivation->setStyleSheet(
        KD::pictureButtonStyle(QStringLiteral("QPushButton#pushButtonActivation"), picture, picture,
                               allow ? QStringLiteral(":/images/Active_Click.png")
                                     : QStringLiteral(":/images/InActive_Click.png")));
}
