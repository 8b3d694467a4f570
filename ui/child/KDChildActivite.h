// The activity page of a child's settings: the last seven days, today
// included, as the service's history reports them. A bar chart of the daily
// surf time with a night marker, and the blocked pages of one chosen day as
// two horizontal bars with a row of day links and the week's total. The page
// is read-only and takes no part in the container's save protocol.
#pragma once

#include "KDLanguageSetup.h"
#include "KDProfileHistory.h"
#include "KDSettingsPage.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace Ui {
class KDChildActivite;
}
class QLabel;
class QProgressBar;

class KDChildActivite : public QWidget, public KDLanguageSetup, public KDSettingsPage
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    static constexpr int DayCount = 7;
    // Tries of the history request before the empty week is shown.
    static constexpr int HistoryTries = 6;

    explicit KDChildActivite(QWidget *parent = nullptr);
    ~KDChildActivite() override;

    QWidget *pageWidget() override { return this; }
    // The container loads the page like the others; there is nothing to save.
    bool loadData(uint32_t userID) override;
    bool isDataChanged() override { return false; }
    void submitData() override {}

    void setUserId(uint32_t userID);

    // Where "today" comes from (day names, the empty week's times); the
    // system clock by default.
    void setClock(std::function<QDateTime()> clock);

    // Seven records in each list, record k for day k: the first seven kept,
    // missing days added empty, a day index outside 0..6 replaced by the
    // record's position, negative counters and surf times taken as 0.
    static KDProfileHistory normalizedHistory(const KDProfileHistory &history);

    const KDProfileHistory &history() const { return m_history; }
    quint64 blockedScale() const { return m_blockedScale; }
    int firstActiveDay() const { return m_firstActiveDay; }

private slots:
    void on_lblDay1_linkActivated(QString link);
    void on_lblDay2_linkActivated(QString link);
    void on_lblDay3_linkActivated(QString link);
    void on_lblDay4_linkActivated(QString link);
    void on_lblDay5_linkActivated(QString link);
    void on_lblDay6_linkActivated(QString link);
    void on_lblDay7_linkActivated(QString link);

private:
    void loadProfileHistory(uint32_t userID);
    KDProfileHistory simulatedHistory() const;
    void createTempsSurfChart();
    void getTimeDay();
    void selectFirstActiveDay();
    void chooseDay(int day);
    void changeDayLog();
    void createBlockedPage();
    void createDayLink(int day);
    void layOutDayLinks();
    QStringList getListDay(int selected);
    QStringList dayNames() const;
    QLabel *dayLink(int index) const;

    Ui::KDChildActivite *ui;
    const QString headerPrefix;
    const QString headerSuffix;
    KDProfileHistory m_history;
    uint32_t m_userId = 0;
    // Sums of two 32-bit counters need 64 bits.
    quint64 m_blockedScale = 40;
    int m_firstActiveDay = 0;
    QList<QProgressBar *> bars;
    QList<QLabel *> timeLabels;
    QList<QLabel *> valueLabels;
    quint64 blockedSitesValue = 0;
    quint64 outsideHoursValue = 0;
    std::function<QDateTime()> clock;
};
