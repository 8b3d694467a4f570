// The wizard's account step: the machine's local accounts that no profile
// protects yet, and the choice between binding the new profile to one of them
// and creating a profile for another user. Its count of accounts decides
// whether the wizard shows the step at all.
#pragma once

#include "KDLanguageSetup.h"

#include <QString>
#include <QWidget>
#include <cstdint>

namespace Ui {
class KDUCWindowsAccount;
}

class KDUCWindowsAccount : public QWidget, public KDLanguageSetup
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    explicit KDUCWindowsAccount(QWidget *parent = nullptr);
    ~KDUCWindowsAccount() override;

    // Fills the list and returns the number of accounts offered.
    int loadWindowsAccounts();
    // The enabled accounts when more than one is enabled and one is offered,
    // else the accounts offered: above 1 the wizard shows the step.
    int getWindowsProfileCount() const;
    QString getWindowsProfileName() const;
    uint32_t getWindowsProfileRID() const;
    bool isWindowsProfileSelected() const;
    bool isExistingUserChosen() const;
    bool isOtherUserChosen() const;

signals:
    void enabledNextStep(bool enabled);
    void suggestProfileWindows(bool accountSelected);

public slots:
    void on_comboBoxWindowsAccount_currentIndexChanged(int index);
    void on_pushButtonSelect_clicked();
    void on_radioButtonYes_clicked();
    void on_radioButtonNo_clicked();
    void expandBox();
    void collapseBox();

private:
    void applyStyles();

    Ui::KDUCWindowsAccount *ui;
    int offered = 0;
    int enabled = 0;
    QString chosenName;
    uint32_t chosenRid = 0;
    bool accountSelected = false;
    int radioButtonNoY = -1;
};
