// The wizard's level step: the protection-level chooser under a sentence that
// names the recommended level and the child. It turns a birth year into a
// suggested level and tells the wizard each level selected.
#pragma once

#include "KDCodeTables.h"
#include "KDLanguageSetup.h"

#include <QString>
#include <QWidget>
#include <cstdint>

namespace Ui {
class KDChoiceProfileLevel;
}
class KDProfileSelection;

class KDChoiceProfileLevel : public QWidget, public KDLanguageSetup
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    explicit KDChoiceProfileLevel(QWidget *parent = nullptr);
    ~KDChoiceProfileLevel() override;

    // Selects the level suited to the age reached this year and marks it as
    // recommended; returns the age.
    int suggestProfileLevel(int birthYear);
    void updateTitle(const QString &name);
    KD::UserLevel getProfileLevel() const;
    void applyStyle(int textColor, int backgroundColor);

    // The level suggested for an age in years.
    static KD::UserLevel levelForAge(int age);

signals:
    void profileLevelIsSelected(KD::UserLevel level);

public slots:
    void selectProfileLevel();

private:
    Ui::KDChoiceProfileLevel *ui;
    KDProfileSelection *selection;
    QString titleTemplate;
    uint8_t selectedLevel = KD::LevelUndefined;
};
