// The "Confidentialité" page of the parent settings: one on/off button with
// which the parent allows or refuses that usage data be sent to the maker.
// The service holds the choice; the page shows it, lets the parent flip it,
// and sends it only when the parent settings page saves.
#pragma once

#include "KDLanguageSetup.h"

#include <QWidget>

namespace Ui {
class KDParentConfidentiality;
}

class KDParentConfidentiality : public QWidget, public KDLanguageSetup
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    explicit KDParentConfidentiality(QWidget *parent = nullptr);
    ~KDParentConfidentiality() override;

    // Shows the consent the data manager's cache holds.
    void loadData();
    bool isDataChanged();
    // Sends the shown consent when it differs from the stored one. A refusal
    // is not reported here: the settings page reloads right after.
    void submitData();
    bool allowed() const { return allow; }

private slots:
    void on_pushButtonActivation_clicked();

private:
    void updateButton();

    Ui::KDParentConfidentiality *ui;
    bool allow = false;
};
