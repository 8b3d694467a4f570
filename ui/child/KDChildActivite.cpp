/*
 * Shows a week of a child's activity: surf time per day as vertical bars, and the blocked pages of
 * one chosen day as two horizontal bars above which a row of day links selects the day. setUserId
 * fetches the history, draws the week and then picks a day; a click on a link re-enters at
 * chooseDay. All drawing reads m_history, which always holds DayCount records with valid day
 * numbers, so the code indexes it without checks. Record 0 stands for today and higher indexes go
 * back in time, while chooseDay and the link slots count from 1.
 */
#include "KDChildActivite.h"

#include "KDDataManager.h"
#include "KDLogLine.h"
#include "ui_KDChildActivite.h"

#include <QDate>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <climits>

namespace {

// Surf-time chart, in the group box's coordinates.
constexpr int kChartHeight = 131;
// The bars stand on a common base line at 58 + 131 = 189 and grow upwards from it.
constexpr int kChartTop = 58;
// The smallest full-height value, so a week of short sessions does not look like heavy use: 60
// minutes give 60 * 131 / 240 = 32 pixels.
constexpr int kMinSurfScale = 240; // four hours
// Blocked-page bars, in the second group box's coordinates.
constexpr int kBlockedWidth = 635;
// The bars end at this x and grow to the left.
constexpr int kBlockedRight = 665;
// Keeps a few blocked pages from filling the bar, and keeps the scale used as a divisor above
// zero.
constexpr quint64 kMinBlockedScale = 40;

const char *const kWeekdays[]
    = {"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"};

// createDayLink inserts a right margin directly after the first declaration, so the text has to
// start with margin-left:2px; and layOutDayLinks counts these margins and paddings in its pill
// width.
const char kHighlight[] = "margin-left:2px;background-color:#f39026;color:#ffffff;"
                          "border-top-left-radius:5px;border-top-right-radius:5px;"
                          "border-bottom-left-radius:5px;border-bottom-right-radius:5px;"
                          "padding-left:5px;padding-right:5px;";

// Negative counts become 0 before the conversion, which would otherwise turn them into huge
// unsigned numbers. Sums of the 64-bit results cannot overflow.
quint64 counter(int32_t value)
{
    return value > 0 ? quint64(value) : 0;
}

quint64 blockedSites(const STBlockingPages &record)
{
    return counter(record.blocked[0]) + counter(record.blocked[1]);
}

quint64 pageTotal(const STBlockingPages &record)
{
    return counter(record.outsideHours) + blockedSites(record);
}

QString greyName(const QString &name)
{
    return QStringLiteral("<span style=\"color:grey;cursor:default\">") + name
           + QStringLiteral("</span>");
}

// 5 minutes read 0H05, 60 read 1H, 150 read 2H30; no time reads nothing.
QString surfText(quint64 minutes)
{
    if (minutes == 0)
        return QString();
    const quint64 rest = minutes % 60;
    QString text = QString::number(minutes / 60) + QLatin1Char('H');
    if (rest > 0)
        text += QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
    return text;
}

// A progress bar drawn full that shows its number. Qt's bars hold int; a
// larger number keeps the bar full and shows the number as text.
void fillBar(QProgressBar *bar, quint64 value)
{
    // Maximum and value are equal, so the bar is drawn full whatever the number; its size on the
    // page carries the comparison, and the callers set that through setGeometry.
    const int shown = int(std::min<quint64>(value, INT_MAX));
    bar->setMaximum(shown);
    bar->setValue(shown);
    bar->setFormat(value > quint64(INT_MAX) ? QString::number(value) : QStringLiteral("%v"));
}

// Brings a list to exactly DayCount records, dropping extras and padding at the end: a list of
// five gains records for days 5 and 6. A day number out of range is replaced by the record's
// position, so 9 at index 2 becomes 2. Records are not sorted.
template<typename Record>
void normalizeList(std::vector<Record> &records)
{
    if (records.size() > size_t(KDChildActivite::DayCount))
        records.resize(size_t(KDChildActivite::DayCount));
    while (records.size() < size_t(KDChildActivite::DayCount)) {
        Record empty;
        empty.day = int32_t(records.size());
        records.push_back(empty);
    }
    for (size_t k = 0; k < records.size(); ++k) {
        if (records[k].day < 0 || records[k].day >= KDChildActivite::DayCount)
            records[k].day = int32_t(k);
    }
}

} // namespace

KDChildActivite::KDChildActivite(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::KDChildActivite)
    , headerPrefix(QStringLiteral("Le Tutelio a protégé votre enfant "))
    , headerSuffix(QStringLiteral(" fois au cours des 7 derniers jours"))
    , clock([] { return QDateTime::currentDateTime(); })
{
    ui->setupUi(this);
    bars = {ui->Col_day1, ui->Col_day2, ui->Col_day3, ui->Col_day4,
            ui->Col_day5, ui->Col_day6, ui->Col_day7};
    timeLabels = {ui->lblTimeDay1, ui->lblTimeDay2, ui->lblTimeDay3, ui->lblTimeDay4,
                  ui->lblTimeDay5, ui->lblTimeDay6, ui->lblTimeDay7};
    valueLabels = {ui->lbValueCol_1, ui->lbValueCol_2, ui->lbValueCol_3, ui->lbValueCol_4,
                   ui->lbValueCol_5, ui->lbValueCol_6, ui->lbValueCol_7};
    // The surf bars show no number of their own; valueLabels carry the time as text.
    for (QProgressBar *bar : bars)
        bar->setTextVisible(false);
    // Until a child is loaded the page shows the empty week rather than the
    // form's placeholders.
    m_history = simulatedHistory();
}

KDChildActivite::~KDChildActivite()
{
    delete ui;
}

// Reports success even when the history could not be read, since the page then shows an empty
// week.
bool KDChildActivite::loadData(uint32_t userID)
{
    setUserId(userID);
    return true;
}

// Replaces the source of "now" for day names and for the empty week. An empty function restores
// the system time. Nothing is redrawn until the next load or day choice.
void KDChildActivite::setClock(std::function<QDateTime()> source)
{
    clock = source ? std::move(source) : [] { return QDateTime::currentDateTime(); };
}

void KDChildActivite::setUserId(uint32_t userID)
{
    KDLogLine::info() << "KDChildActivite::setUserId"
                      << ":" << userID;
    m_userId = userID;
    // The order matters: loading sets m_history and m_firstActiveDay, which the chart and the day
    // selection then read.
    loadProfileHistory(userID);
    createTempsSurfChart();
    selectFirstActiveDay();
}

KDProfileHistory KDChildActivite::normalizedHistory(const KDProfileHistory &history)
{
    KDProfileHistory result = history;
    // The lists get their fixed length first; the loops after that only raise negative counts to
    // 0.
    normalizeList(result.times);
    normalizeList(result.pages);
    for (STBlockingTimes &record : result.times)
        record.minutes = std::max<int32_t>(record.minutes, 0);
    for (STBlockingPages &record : result.pages) {
        record.outsideHours = std::max<int32_t>(record.outsideHours, 0);
        for (int32_t &blocked : record.blocked)
            blocked = std::max<int32_t>(blocked, 0);
    }
    return result;
}

// Builds a week without activity in the same shape as a loaded one, so the drawing code needs no
// special case for a failed load.
KDProfileHistory KDChildActivite::simulatedHistory() const
{
    KDProfileHistory history;
    history.id = 1;
    history.begin = int32_t(clock().toSecsSinceEpoch());
    history.end = history.begin;
    for (int32_t day = 0; day < DayCount; ++day) {
        STBlockingTimes times;
        times.day = day;
        history.times.push_back(times);
        STBlockingPages pages;
        pages.day = day;
        history.pages.push_back(pages);
    }
    return history;
}

void KDChildActivite::loadProfileHistory(uint32_t userID)
{
    KDLogLine::info() << "[KDW-5727] start  get ProfileHistory from DB. UID: " << userID;
    KDDataManager *manager = KDDataManager::instance();
    bool loaded = false;
    // Stops at the first success. The manager's history is read only after one, never after a run
    // of failed tries.
    for (int attempt = 0; attempt < HistoryTries && !loaded; ++attempt)
        loaded = manager->requestLoadProfileHistory(int(userID));
    if (loaded) {
        m_history = normalizedHistory(manager->getProfileHistory());
    } else {
        KDLogLine::info() << "[KDW-5727] RequestLoadProfileHistory false - Create simulation "
                             "data for Profile History!";
        m_history = simulatedHistory();
        KDLogLine::info() << "[KDW-5727] finish simulation data for Profile History!";
    }

    m_blockedScale = 0;
    m_firstActiveDay = 0;
    quint64 total = 0;
    for (int j = 0; j < DayCount; ++j) {
        const STBlockingPages &record = m_history.pages[size_t(j)];
        // The scale is the largest single bar of the week, not the largest daily sum: 30 pages
        // outside hours and 55 on blocked sites give 55, while the total grows by 85. One scale
        // for all days keeps their bars comparable.
        m_blockedScale
            = std::max({m_blockedScale, counter(record.outsideHours), blockedSites(record)});
        total += pageTotal(record);
        // Counted from 1, with 0 for a week without blocked pages. Records run back from today, so
        // this is the most recent active day.
        if (m_firstActiveDay == 0 && pageTotal(record) > 0)
            m_firstActiveDay = j + 1;
    }
    m_blockedScale = std::max(m_blockedScale, kMinBlockedScale);
    ui->label_3->setText(headerPrefix + QStringLiteral("<span style=\"color:red;\">")
                         + QString::number(total) + QStringLiteral("</span>") + headerSuffix);
    KDLogLine::info() << "[KDW-5727] Finish get profile history:" << m_blockedScale << ":"
                      << m_firstActiveDay;
}

void KDChildActivite::createTempsSurfChart()
{
    KDLogLine::trace() << "KDChildActivite::createTempsSurfChart"
                       << " IN";
    // The first loop finds the scale, which has to be known before the second can compute a
    // height. A day of 480 minutes raises it to 480, and 240 minutes then fill 65 of the 131
    // pixels.
    quint64 scale = kMinSurfScale;
    for (int k = 0; k < DayCount; ++k) {
        const quint64 minutes = counter(m_history.times[size_t(k)].minutes);
        fillBar(bars[k], minutes);
        valueLabels[k]->setText(surfText(minutes));
        scale = std::max(scale, minutes);
    }
    getTimeDay();
    for (int k = DayCount - 1; k >= 0; --k) {
        const quint64 minutes = counter(m_history.times[size_t(k)].minutes);
        // Puts the oldest day on the left: index 6 is centred on 91 and today on 91 + 90 * 6 =
        // 631.
        const int centre = 91 + 90 * (DayCount - 1 - k);
        const int height = int(minutes * kChartHeight / scale);
        bars[k]->setGeometry(centre - 43, kChartTop + kChartHeight - height, 61, height);
        // The label sits 16 pixels above the top of its bar. Without surf time it goes to a fixed
        // place and its text is empty.
        if (minutes != 0)
            valueLabels[k]->setGeometry(centre - 31, 42 + kChartHeight - height, 32, 15);
        else
            valueLabels[k]->setGeometry(centre - 36, 143, 50, 45);
    }
    KDLogLine::trace() << "KDChildActivite::createTempsSurfChart"
                       << " OUT";
}

QStringList KDChildActivite::dayNames() const
{
    const QDate today = clock().date();
    const int weekday = today.dayOfWeek() - 1; // Monday 0
    KDLogLine::debug() << "Today: " << weekday;
    QStringList names;
    for (int k = 0; k < DayCount; ++k)
        names << QString::fromUtf8(kWeekdays[(weekday - k + 7 * DayCount) % 7]);
    // The two latest days are named relative to today, in place of the weekday just computed.
    names[0] = QStringLiteral("Aujourd'hui");
    names[1] = QStringLiteral("  Hier");
    return names;
}

void KDChildActivite::getTimeDay()
{
    KDLogLine::trace() << "KDChildActivite::getTimeDay"
                       << " IN";
    const QStringList names = dayNames();
    for (int k = 0; k < DayCount; ++k) {
        const STBlockingTimes &record = m_history.times[size_t(k)];
        // The name follows the record's own day number, which normalizeList keeps within the list.
        const QString &name = names[record.day];
        KDLogLine::debug() << "strListDay: [" << record.day << "]: " << name.toStdU16String()
                           << " - time: " << record.minutes;
        QString text;
        if (record.minutes < 1)
            text = greyName(name);
        else
            text = QStringLiteral("<font><img src=\":/images/%1.png\"/>")
                       .arg(record.night ? QStringLiteral("Night") : QStringLiteral("NotNight"))
                   + QLatin1Char(' ') + name + QStringLiteral("</font>");
        timeLabels[k]->setText(text);
    }
    KDLogLine::trace() << "KDChildActivite::getTimeDay"
                       << " OUT";
}

void KDChildActivite::selectFirstActiveDay()
{
    // A week without blocked pages falls back to today.
    chooseDay(m_firstActiveDay >= 1 && m_firstActiveDay <= DayCount ? m_firstActiveDay : 1);
}

void KDChildActivite::chooseDay(int day)
{
    // day has to be between 1 and DayCount. Both values are stored before changeDayLog, because
    // createBlockedPage draws from them.
    const STBlockingPages &record = m_history.pages[size_t(day - 1)];
    outsideHoursValue = counter(record.outsideHours);
    blockedSitesValue = blockedSites(record);
    changeDayLog();
    createDayLink(day);
}

void KDChildActivite::changeDayLog()
{
    KDLogLine::trace() << "KDChildActivite::changeDayLog"
                       << " IN";
    createBlockedPage();
    KDLogLine::trace() << "KDChildActivite::changeDayLog"
                       << " OUT";
}

void KDChildActivite::createBlockedPage()
{
    fillBar(ui->AuthorizedChart, outsideHoursValue);
    fillBar(ui->BlockedChart, blockedSitesValue);
    const quint64 scale = m_blockedScale;
    // With a scale of 40, 20 pages give 20 * 635 / 40 = 317 pixels, and the bar starts at 665 -
    // 317 = 348.
    const int outsideWidth = scale ? int(outsideHoursValue * kBlockedWidth / scale) : 0;
    const int blockedWidth = scale ? int(blockedSitesValue * kBlockedWidth / scale) : 0;
    ui->AuthorizedChart->setGeometry(kBlockedRight - outsideWidth, 120, outsideWidth, 20);
    ui->BlockedChart->setGeometry(kBlockedRight - blockedWidth, 180, blockedWidth, 20);
}

QLabel *KDChildActivite::dayLink(int index) const
{
    QLabel *const links[] = {ui->lblDay1, ui->lblDay2, ui->lblDay3, ui->lblDay4,
                             ui->lblDay5, ui->lblDay6, ui->lblDay7};
    return links[index];
}

// Besides returning the texts, this enables or disables each link. A day without blocked pages is
// grey and cannot be chosen; the selected day is plain text, so it offers nothing to click.
QStringList KDChildActivite::getListDay(int selected)
{
    KDLogLine::trace() << "KDChildActivite::getListDay"
                       << " IN";
    const QStringList names = dayNames();
    for (int k = 0; k < DayCount; ++k)
        KDLogLine::debug() << "Day List: [" << k << "]: " << names[k].toStdU16String();
    QStringList texts;
    for (int j = 0; j < DayCount; ++j) {
        const STBlockingPages &record = m_history.pages[size_t(j)];
        const QString &name = names[record.day];
        const bool active = pageTotal(record) > 0;
        if (!active)
            texts << greyName(name);
        else if (j == selected)
            texts << name;
        else
            texts << QStringLiteral("<a href=\"path\"  onmouseover=\"this.style.cursor='arrow'\" "
                                    "style=\"color:black; text-decoration:none; "
                                    "cursor:default\">")
                         + name + QStringLiteral("</a>");
        dayLink(j)->setEnabled(active);
    }
    KDLogLine::trace() << "KDChildActivite::getListDay"
                       << " OUT";
    return texts;
}

void KDChildActivite::createDayLink(int day)
{
    const QStringList texts = getListDay(day - 1);
    ui->lblDay1->setCursor(Qt::ArrowCursor);
    // Clearing all style sheets first removes the highlight from the day chosen before.
    for (int j = 0; j < DayCount; ++j) {
        dayLink(j)->setText(texts[j]);
        dayLink(j)->setStyleSheet(QString());
    }
    QString highlight = QString::fromLatin1(kHighlight);
    // Today is the last link on the right and gets no right margin.
    if (day != 1)
        highlight.insert(int(qstrlen("margin-left:2px;")), QStringLiteral("margin-right:2px;"));
    dayLink(day - 1)->setStyleSheet(highlight);
    for (int j = 0; j < DayCount; ++j)
        dayLink(j)->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                            | Qt::LinksAccessibleByKeyboard);
    // Comes last because the widths are measured from the links' current fonts.
    layOutDayLinks();
}

void KDChildActivite::layOutDayLinks()
{
    // Each link is as wide as its name and the chosen day's pill, and the
    // separators sit in the middle of equal gaps: fixed boxes left uneven
    // gaps around names of different lengths. The names are shown as rich
    // text, so yesterday's leading spaces do not push it off its pill's centre.
    constexpr int kLeft = 30;
    constexpr int kTop = 60;
    // 2 + 2 for the margins and 5 + 5 for the paddings.
    constexpr int kPill = 14; // the highlight's margins and padding
    constexpr int kGap = 12;
    QLabel *const separators[] = {ui->lblDay7_2, ui->lblDay7_3, ui->lblDay7_4,
                                  ui->lblDay7_5, ui->lblDay7_6, ui->lblDay7_7};
    const QStringList names = dayNames();
    int x = kLeft;
    // Walks from the oldest day to today while x moves right. A name 40 pixels wide at x = 30
    // takes 54, and a separator 4 wide then sits at 84 + 4 = 88, with the next link at 96.
    for (int j = DayCount - 1; j >= 0; --j) {
        QLabel *link = dayLink(j);
        link->setTextFormat(Qt::RichText);
        const int day = static_cast<int>(m_history.pages[size_t(j)].day);
        // Trimmed because rich text drops the leading spaces on screen, and the measured width has
        // to match what is shown.
        const QString name = day >= 0 && day < names.size() ? names[day].trimmed() : QString();
        const int width = link->fontMetrics().horizontalAdvance(name) + kPill;
        link->setGeometry(x, kTop, width, link->height());
        x += width;
        if (j > 0) {
            // There is one separator fewer than links: index 6 uses the first, index 1 the last,
            // and today has none after it.
            QLabel *separator = separators[DayCount - 1 - j];
            separator->move(x + (kGap - separator->width()) / 2, kTop);
            x += kGap;
        }
    }
}

// setupUi connects this slot and its siblings by name. The link's address is ignored, since each
// label has its own slot and thereby its own day.
void KDChildActivite::on_lblDay1_linkActivated(QString)
{
    chooseDay(1);
}

void KDChildActivite::on_lblDay2_linkActivated(QString)
{
    chooseDay(2);
}

void KDChildActivite::on_lblDay3_linkActivated(QString)
{
    chooseDay(3);
}

void KDChildActivite::on_lblDay4_linkActivated(QString)
{
    chooseDay(4);
}

void KDChildActivite::on_lblDay5_linkActivated(QString)
{
    chooseDay(5);
}

void KDChildActivite::on_lblDay6_linkActivated(QString)
{
    chooseDay(6);
}

void KDChildActivite::on_lblDay7_linkActivated(QString)
{
    chooseDay(7);
}
