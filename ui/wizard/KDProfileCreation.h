// The modal dialog that creates one child profile: it walks the parent
// through the account, name, level, planning and password steps, skipping
// those the choices make needless, and hands the new profile to the data
// manager when the last step is left forward.
#pragma once

#include "KDCodeTables.h"
#include "KDLanguageSetup.h"
#include "KDNewUserInfo.h"

#include <QDialog>
#include <QString>

class KDUCWindowsAccount;
class KDAccountCreation;
class KDChoiceProfileLevel;
class KDPlanningTime;
class KDCreatePassword;
namespace Ui {
class KDProfileCreation;
}

class KDProfileCreation : public QDialog, public KDLanguageSetup
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    explicit KDProfileCreation(QWidget *parent = nullptr);
    ~KDProfileCreation() override;

    int currentStep() const { return step; }
    int lastStep() const { return lastStepInUse; }
    // The record the finish hands to the data manager, built from the steps
    // as they stand.
    KDNewUserInfo newUserInfo() const;

signals:
    void closeAndBackToHome();

public slots:
    void on_pushButtonNext_clicked();
    void on_pushButtonPrevious_clicked();
    void on_pushButtonBack_clicked();
    void setEnabledNextStep(bool enabled);
    void profileLevelSetTotalStep(KD::UserLevel level);
    void setSuggestToProfileLevel();
    void setSuggestedWindowsProfile(bool accountSelected);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool isAccountStepUsed() const;
    bool isExistingUserChosen() const;
    // The name the later steps greet: the account's, or the typed one.
    QString childName() const;
    void changeStep(int move);
    // False, with the reason shown by the name step, when the typed name is
    // refused.
    bool acceptName();
    void showStep();
    void updateStepTitle();
    void updateStepProgress(int last);
    void updateNavigationButtons(bool enabled);
    void finish();
    bool isWindowsAccountPresent() const;
    void showMessage(const QString &text);
    void setControlsEnabled(bool enabled);
    void closeAfterFinish();

    Ui::KDProfileCreation *ui;
    KDUCWindowsAccount *windowsAccount;
    KDAccountCreation *accountCreation;
    KDChoiceProfileLevel *choiceProfileLevel;
    KDPlanningTime *planningTime;
    KDCreatePassword *createPassword;
    int step = 0;
    int previousStep = -1;
    int lastStepInUse = 4;
    bool suggestionPending = false;
    bool finished = false;
    bool nextBusy = false;
    bool previousBusy = false;
};
