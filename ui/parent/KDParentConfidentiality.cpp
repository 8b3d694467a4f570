#include "KDParentConfidentiality.h"

#include "KDDataManager.h"
#include "KDLogLine.h"
#include "KDTraceScope.h"
#include "ui_KDParentConfidentiality.h"

KDParentConfidentiality::KDParentConfidentiality(QWidget *parent)
    : QWidget(parent), ui(new Ui::KDParentConfidentiality)
{
    KDTraceScope trace("KDParentConfidentiality::KDParentConfidentiality");
    ui->setupUi(this);
    setupLanguage(this, children());
    updateButton();
}

KDParentConfidentiality::~KDParentConfidentiality()
{
    delete ui;
}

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
    const QString on = QStringLiteral(
        "QPushButton#pushButtonActivation:focus{border:none; outline:none;}"
        "QPushButton#pushButtonActivation{background-image:url(:/images/Active.png);}"
        "QPushButton#pushButtonActivation{background-image:url(:/images/Active.png);}"
        "QPushButton#pushButtonActivation:hover{background-image:url(:/images/Active.png);}"
        "QPushButton#pushButtonActivation:pressed{background-image:url(:/images/"
        "Active_Click.png);}"
        "QPushButton#pushButtonActivation{border:none;}");
    const QString off = QStringLiteral(
        "QPushButton#pushButtonActivation:focus{border:none; outline:none;}"
        "QPushButton#pushButtonActivation{background-image:url(:/images/InActive.png);}"
        "QPushButton#pushButtonActivation:hover{background-image:url(:/images/InActive.png);}"
        "QPushButton#pushButtonActivation:pressed{background-image:url(:/images/"
        "InActive_Click.png);}"
        "QPushButton#pushButtonActivation{border:none;}");
    ui->pushButtonActivation->setStyleSheet(allow ? on : off);
}
