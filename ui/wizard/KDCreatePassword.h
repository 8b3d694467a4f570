// The wizard's password step: the password typed twice, its strength and
// whether the confirmation matches, shown as texts and frame colours. The
// wizard reads the password when it creates the profile; the step itself
// keeps it only in its fields and never writes it anywhere.
#pragma once

#include "KDLanguageSetup.h"

#include <QString>
#include <QWidget>

namespace Ui {
class KDCreatePassword;
}

class KDCreatePassword : public QWidget, public KDLanguageSetup
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    explicit KDCreatePassword(QWidget *parent = nullptr);
    ~KDCreatePassword() override;

    // A new name clears what was typed for the previous one; the same name
    // keeps it.
    void setChildName(const QString &name);
    bool isPasswordValid();
    QString getPassword() const { return password; }

signals:
    void enabledNextStep(bool enabled);

public slots:
    void checkLevelOfPassword(const QString &text);
    void checkMatchPasswords(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void evaluatePassword();
    bool evaluateConfirmation();
    void resetStep();

    Ui::KDCreatePassword *ui;
    QString password;
    QString confirmation;
    bool confirmationAccepted = false;
    bool passwordAccepted = false;
    QString baseTitle;
    QString lastChildName;
};
