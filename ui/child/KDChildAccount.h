// The account page of a child's settings: the profile's name, password,
// protection level and enabled state, and the way to delete the profile. The
// layout follows the kind of profile (default, bound to a Windows account,
// parent, Child 3+ without password, any other child). Edits stay in the
// widgets until the container asks for a save; the save then sends, in
// order, the enabled state, the name, the level and the password.
#pragma once

#include "KDCodeTables.h"
#include "KDColor.h"
#include "KDLanguageSetup.h"
#include "KDProfileSelection.h"
#include "KDSettingsPage.h"

#include <QString>
#include <QWidget>
#include <cstdint>

namespace Ui {
class KDChildAccount;
}
struct KDUserInfo;

class KDChildAccount : public QWidget, public KDLanguageSetup, public KDSettingsPage
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    enum Type {
        TypeDefault = 0, // the default profile
        TypeNormal = 1,  // a child with a password
        TypeChild = 2,   // Child 3+, no password
        TypeWindows = 3, // bound to a Windows account
        TypeParent = 4,
    };

    explicit KDChildAccount(QWidget *parent = nullptr);
    ~KDChildAccount() override;

    QWidget *pageWidget() override { return this; }
    bool isDataChanged() override;
    bool isDataComplete() override;
    bool isDataValid() override;
    void checkAndFocusIncorrectFields() override;

public slots:
    bool loadData(uint32_t userID) override;
    void submitData() override;
    void resetData();
    void setDisplayType(Type type);
    void setEditorColor(KDColor::Color color);
    void setNormalColor(KDColor::Color color);

signals:
    void deleteRequested(uint32_t userID);

private slots:
    void on_pushButtonShowPassword_pressed();
    void on_pushButtonShowPassword_released();
    void on_pushButtonProtection_clicked();
    void on_pushButtonDelete_clicked();
    bool verifyName();
    bool verifyPassword();
    bool checkMatchPassword();
    void showPasswordEye(const QString &text);
    void selectOtherProfile();
    void checkUserName(const QString &text);

private:
    bool readProfile(KDUserInfo &info) const;
    static bool isFixedName(const KDUserInfo &info);
    bool isNameChanged(const KDUserInfo &info);
    void resetPage();
    void applyEnabledLook();
    void applySwitchImage();
    void showNameError(const QString &text);
    void hideNameError();
    void setPasswordShown(bool shown);
    void setFieldTextColour(int paletteIndex);

    Ui::KDChildAccount *ui;
    KDProfileSelection levelChooser;
    uint32_t userId = 0;
    KD::UserLevel storedLevel = KD::LevelUndefined;
    Type displayType = TypeNormal;
    QString typedPassword;
    QString savedPlaceholder;
    bool passwordRequired = false;
    bool enabled = true;
    bool passwordValid = false;
    bool confirmationValid = true;
    bool deleting = false;
    bool toggling = false;
};
