// The last recovery page: the new parent password, typed twice. The page
// grades it by the shared password rules and tells the dialog whether the
// change may be made; the dialog reads the password and makes the change.
#pragma once

#include "KDLanguageSetup.h"

#include <QString>
#include <QWidget>

namespace Ui {
class KDNewPassword;
}

class KDNewPassword : public QWidget, public KDLanguageSetup
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    explicit KDNewPassword(QWidget *parent = nullptr);
    ~KDNewPassword() override;

    QString getPassword() const;
    void setFieldsDisabled(bool disabled);
    // Both fields, verdicts and frames back to their state at construction.
    void resetFields();
    // Text and background colours of the page, as palette indices.
    void setColors(int textColor, int backgroundColor);

signals:
    // Accepted password, confirmation of at least the minimum length, equal texts.
    void passwordValid(bool valid);

public slots:
    void changedPassword(const QString &text);
    void changedConfirmPassword(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void evaluatePassword();
    bool evaluateConfirmation();
    bool verdict() const;
    static void wipe(QString &text);

    Ui::KDNewPassword *ui;
    QString password;
    QString confirmation;
    bool passwordAccepted = false;
    bool confirmationLongEnough = false;
};
