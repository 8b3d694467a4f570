// The administrator log-in: asks the parent's password before the home
// screen, the update started from the tray or the uninstaller. Built once by
// the controller window and hidden between uses; the typed password never
// outlives a hide.
#pragma once

#include "KDPasswordDialog.h"

class KDLoginAdmin : public KDPasswordDialog
{
    Q_OBJECT

public:
    explicit KDLoginAdmin(QWidget *parent = nullptr);

    // The next correct password leads to the updater (correctPasswordForUpdate).
    void setForUpdate(bool value);
    // The next correct password starts the uninstaller (correctPasswordForUninstaller).
    void setForUninstaller(bool value);

signals:
    void correctPassword();
    void correctPasswordForUpdate();
    void correctPasswordForUninstaller();
    void wrongPassword();

public slots:
    bool checkPassword() override;

protected:
    // Alt+F4 hides the dialog instead of closing it.
    void closeEvent(QCloseEvent *event) override;

private:
    bool forUpdate;
    bool forUninstaller;
};
