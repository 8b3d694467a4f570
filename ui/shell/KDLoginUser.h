// The child log-in: the person at the computer chooses the profile to be
// protected now and proves it with the profile's password; on success the
// service's logged-in profile changes. Only plain child profiles are offered.
// Built once by the controller and hidden between uses; every showing starts
// from a fresh list, and the typed password never outlives a hide.
#pragma once

#include "KDPasswordDialog.h"

namespace Ui {
class KDLoginUser;
}

class KDLoginUser : public KDPasswordDialog
{
    Q_OBJECT

public:
    explicit KDLoginUser(QWidget *parent = nullptr);
    ~KDLoginUser() override;

    void enableLogin(bool enable);

signals:
    void loggedIn();
    void requestShowLoginAdminScreen();

public slots:
    // Refills the list with the profiles that may log in now.
    void refreshUserList();
    // OK pressed, or Return in the field: checks the chosen profile's
    // password and makes it the logged-in profile.
    bool checkPassword() override;
    void lineEditFocus(bool focused);

private slots:
    void on_comboBoxUser_currentIndexChanged(int index);
    void on_pushButtonDialogSettings_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    // A Child 3+ profile logs in without a password.
    bool canLogIn() const override;

private:
    int chosenUserId() const;

    Ui::KDLoginUser *form;
    bool passwordNeeded = true;
};
