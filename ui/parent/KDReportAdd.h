// The dialog in which the parent reports to the maker's web service a site
// that the filter let through: the address and the category it belongs to,
// posted as one small JSON text. Built once by the controller and hidden
// between uses; only its own buttons make it disappear.
#pragma once

#include "KDLanguageSetup.h"
#include "KDSiteReport.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <functional>

namespace Ui {
class KDReportAdd;
}

class KDReportAdd : public QDialog, public KDLanguageSetup
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    // The report's longest body, in UTF-16 units.
    static constexpr int MaxBodyLength = KD::SiteReport::MaxBodyLength;

    explicit KDReportAdd(QWidget *parent = nullptr);
    ~KDReportAdd() override;

    // Where the report's date comes from (today's date by default).
    void setClock(std::function<QDate()> today);

    // The value as the content of a JSON string: quotation marks, backslashes
    // and control characters escaped, and every character the request's code
    // page cannot carry written as \uXXXX, so nothing is lost on the way.
    static QString jsonStringContent(const QString &value);

public slots:
    // An empty text once the report was sent, else the message that tells
    // why the input was refused (nothing is then sent).
    QString SendRequest();

signals:
    void otherDialogShown(bool shown);

private slots:
    void on_pushButtonOK_clicked();
    void on_pushButtonClose_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void fillCategories();
    void showMessage(const QString &text);

    Ui::KDReportAdd *ui;
    std::function<QDate()> today;
};
