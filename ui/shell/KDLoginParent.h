// The parent-mode log-in: with the parent's password the parent profile
// becomes the computer's logged-in profile, so browsing is no longer
// filtered as a child's. Built once by the controller window; the typed
// password never outlives a hide.
#pragma once

#include "KDPasswordDialog.h"

class KDLoginParent : public KDPasswordDialog
{
    Q_OBJECT

public:
    explicit KDLoginParent(QWidget *parent = nullptr);

signals:
    void loggedIn();
    void correctPassword();
    void correctPasswordForUpdate();
    void wrongPassword();

public slots:
    bool checkPassword() override;

protected:
    // Only the title bar's close button or the controller hide this dialog.
    void closeEvent(QCloseEvent *event) override;
};
