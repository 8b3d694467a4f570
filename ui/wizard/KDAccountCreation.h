// Step 1 of the profile wizard: the child's name and birth year. The step
// judges only whether Next may be enabled; the wizard applies the profile-name
// rules when the step is left and shows a refusal here.
#pragma once

#include "KDLanguageSetup.h"

#include <QString>
#include <QWidget>

namespace Ui {
class KDAccountCreation;
}

class KDAccountCreation : public QWidget, public KDLanguageSetup
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    // The years offered run from the current year minus this up to the
    // current year; the first year shown is the current year minus 13.
    static constexpr int OldestAge = 18;
    static constexpr int DefaultAge = 13;

    explicit KDAccountCreation(QWidget *parent = nullptr);
    ~KDAccountCreation() override;

    QString getName() const { return name; }
    int getBirthYear() const { return birthYear; }
    void setName(const QString &text);
    bool isProfileValid() const;
    void showError(const QString &text);
    void hideError();
    void requestLevelSuggestion();

signals:
    void profileIsSet(bool valid);
    void profileLevelSuggested();

public slots:
    void checkInputName(const QString &text);

private slots:
    void on_comboBoxYearSelection_currentIndexChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setUpYears();
    void readYear();

    Ui::KDAccountCreation *ui;
    QString name;
    int birthYear = -1;
};
