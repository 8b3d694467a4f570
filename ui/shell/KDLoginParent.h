// The parent-mode log-in: with the parent's password the parent profile
// becomes the computer's logged-in profile, so browsing is no longer
// filtered as a child's. Built once by the controller window; the typed
// password never outlives a hide.
#pragma once

#include "KDLanguageSetup.h"

#include <QDialog>

struct Ui_KDLoginForm;

class KDLoginParent : public QDialog, public KDLanguageSetup
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    explicit KDLoginParent(QWidget *parent = nullptr);
    ~KDLoginParent() override;

    void setOkEnabled(bool enabled);

signals:
    void loggedIn();
    void correctPassword();
    void correctPasswordForUpdate();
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

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    Ui_KDLoginForm *ui;
};
