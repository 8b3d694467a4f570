// The administrator log-in: asks the parent's password before the home
// screen, the update started from the tray or the uninstaller. Built once by
// the controller window and hidden between uses; the typed password never
// outlives a hide.
#pragma once

#include "KDLanguageSetup.h"

#include <QDialog>

struct Ui_KDLoginForm;

class KDLoginAdmin : public QDialog, public KDLanguageSetup
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    explicit KDLoginAdmin(QWidget *parent = nullptr);
    ~KDLoginAdmin() override;

    // The next correct password leads to the updater (correctPasswordForUpdate).
    void setForUpdate(bool value);
    // The next correct password starts the uninstaller (correctPasswordForUninstaller).
    void setForUninstaller(bool value);
    void setOkEnabled(bool enabled);

signals:
    void correctPassword();
    void correctPasswordForUpdate();
    void correctPasswordForUninstaller();
    void wrongPassword();
    void otherDialogShown(bool shown);

public slots:
    bool checkPassword();
    void showPasswordEye(const QString &text);

private slots:
    void on_pushButtonClose_clicked();
    void on_pushButtonOK_clicked();
    void on_lineEditPassword_returnPressed();
    void on_pushButtonShowPassword_pressed();
    void on_pushButtonShowPassword_released();
    void on_lineEditPassword_textChanged(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    Ui_KDLoginForm *ui;
    bool forUpdate;
    bool forUninstaller;
};
