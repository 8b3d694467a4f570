// The welcome after a Windows log-on when children can be protected: choose
// the profile to protect now (the child log-in) or open the settings (the
// administrator log-in). The dialog only hides and asks; the controller
// decides what opens.
#pragma once

#include "KDLanguageSetup.h"

#include <QDialog>

namespace Ui {
class KDLoginIntermediate;
}

class KDLoginIntermediate : public QDialog, public KDLanguageSetup
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    explicit KDLoginIntermediate(QWidget *parent = nullptr);
    ~KDLoginIntermediate() override;

signals:
    void requestToShowLoginUser();
    void requestToShowLoginAdmin();

private slots:
    // The icons, bound by name; the texts under them are connected to the
    // same slots explicitly.
    void on_pushButtonProtectUser_clicked();
    void on_pushButtonSettings_clicked();

private:
    Ui::KDLoginIntermediate *ui;
};
