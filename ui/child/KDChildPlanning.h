// The planning page of a child's settings: the daily surf-time quota of each
// weekday (seven combos, Monday first, hours 1 to 24 where 24 is unlimited)
// and the weekly grid of allowed and blocked half-hours. The edits stay on
// screen until the container asks for a save; then the quotas (request 112)
// and the planning (request 111) each leave only when they differ from what
// the data manager's cache holds.
#pragma once

#include "KDLanguageSetup.h"
#include "KDPlanningItem.h"
#include "KDSettingsPage.h"

#include <QWidget>
#include <array>
#include <cstdint>

namespace Ui {
class KDChildPlanning;
}
class KDComboBoxQuota;

class KDChildPlanning : public QWidget, public KDLanguageSetup, public KDSettingsPage
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    explicit KDChildPlanning(QWidget *parent = nullptr);
    ~KDChildPlanning() override;

    QWidget *pageWidget() override { return this; }
    bool isDataChanged() override;
    bool isQuotaChanged();
    bool isPlanningChanged();
    bool isDataComplete() override;

public slots:
    bool loadData(uint32_t userID) override;
    void reloadData();
    void submitData() override;

signals:
    void doneEditing();

private slots:
    void on_comboBoxMonday_currentIndexChanged(int index);
    void on_pushButtonReturn_clicked();

private:
    static constexpr int Days = 7;

    // The combos Monday first, as the quotas are kept.
    std::array<KDComboBoxQuota *, Days> quotaCombos() const;
    // What the grid shows as the shared Sunday-first table.
    std::array<uint8_t, KDPlanningItem::TableSize> shownPlanning() const;
    // The seven quotas to send, Monday first.
    std::array<uint8_t, Days> shownQuotas() const;

    Ui::KDChildPlanning *ui;
    KDPlanningItem planningItem;
    uint32_t userID = 0;
    bool isProcessing = false;
    // A stored quota outside 1..24 (the service holds less than an hour)
    // cannot be shown; its combo shows unlimited and the day counts as
    // unchanged until the parent picks an entry in that combo.
    std::array<bool, Days> quotaTouched = {};
};
