// The about box: product name, version, publisher and the link to the terms
// of use. Built by the controller for each showing and run modally; Escape,
// "Fermer" and the title bar's close button all end it.
#pragma once

#include "KDLanguageSetup.h"

#include <QDialog>

namespace Ui {
class KDAboutScreen;
}

class KDAboutScreen : public QDialog, public KDLanguageSetup
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    explicit KDAboutScreen(QWidget *parent = nullptr);
    ~KDAboutScreen() override;

    // The program's full version ("8.0.0.8"); the box shows it without its
    // last part.
    static QString programVersion();
    // The terms-of-use page on the maker's web service.
    static QString termsOfUseUrl();

private slots:
    void on_btExit_clicked();
    // The label's own address is never opened: the terms always come from
    // the configured web service.
    void on_lbURL_linkActivated(const QString &link);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Ui::KDAboutScreen *ui;
};
