/*
 * Runs each benchmark gesture on plain Qt widgets, so that a click goes through the same event
 * delivery and timing as on any other screen. The constructor builds and shows the home window. A
 * click on one of its rows runs buildSettings, which makes the settings window and points tabs,
 * allowed and blocked into it until closeChild destroys it. The gesture methods send clicks
 * through clickAt and clickRow and hand timeGesture a condition on the widgets that proves the
 * result. The changed flag links the add button to the tab bar, where it decides whether a
 * question is asked.
 */
#include "BareScreens.h"

#include "Gestures.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

namespace screenbench {

namespace {

// Tab indexes count from zero, so the sites page is the fourth of the five.
enum { TabPlanning = 1, TabSites = 3, TabCount = 5 };

void addRow(QListWidget *list, const QString &text, int at = -1)
{
    list->insertItem(at < 0 ? list->count() : at, text);
}

QString rowText(QListWidget *list, int row)
{
    return list->item(row)->text();
}

// A linear scan for the first exact match, with -1 when there is none. The add and remove gestures
// use it to tell whether their row has come or gone.
int rowOf(QListWidget *list, const QString &text)
{
    for (int i = 0; i < list->count(); ++i) {
        if (rowText(list, i) == text)
            return i;
    }
    return -1;
}

// The index is padded to five digits so that text order equals number order: 7 gives 00007, which
// sorts before 00012. The add button's sorted insertion relies on this.
void fillSites(QListWidget *list, const char *kind, int count)
{
    list->clear();
    for (int i = 0; i < count; ++i)
        addRow(list,
               QStringLiteral("www.%1-%2.fr").arg(QLatin1String(kind)).arg(i, 5, 10, QChar('0')));
}

// A modal yes/no question; true for "yes".
bool askYes(QWidget *over)
{
    // exec() runs a nested event loop and returns only once the box is closed, so whoever clicks
    // through to this question must have a ModalDriver in place first. Closing the box without a
    // button counts as "no".
    QDialog box(over);
    auto *layout = new QVBoxLayout(&box);
    layout->addWidget(new QLabel(QStringLiteral("?")));
    auto *yes = new QPushButton(QStringLiteral("yes"));
    yes->setObjectName(QStringLiteral("yes"));
    auto *no = new QPushButton(QStringLiteral("no"));
    layout->addWidget(yes);
    layout->addWidget(no);
    QObject::connect(yes, &QPushButton::clicked, &box, &QDialog::accept);
    QObject::connect(no, &QPushButton::clicked, &box, &QDialog::reject);
    return box.exec() == QDialog::Accepted;
}

// Searches the whole tree below the given window and yields null when nothing matches. Both
// windows have a button named "add"; they don't clash because the settings window is not a child
// of the home window.
template<typename Widget = QWidget>
Widget *named(QWidget *screen, const char *name)
{
    return screen->findChild<Widget *>(QLatin1String(name));
}

} // namespace

BareHome::BareHome(int rows, int sitesPerList)
    : window(std::make_unique<QWidget>()), rowCount(rows), sites(sitesPerList)
{
    auto *layout = new QVBoxLayout(window.get());
    list = new QListWidget();
    auto *add = new QPushButton(QStringLiteral("add"));
    add->setObjectName(QStringLiteral("add"));
    layout->addWidget(list);
    layout->addWidget(add);
    window->resize(600, 500);
    fillHome(rows);
    QObject::connect(list, &QListWidget::itemClicked, [this] { buildSettings(); });
    QObject::connect(add, &QPushButton::clicked, [this] {
        QDialog wizard(window.get());
        auto *finish = new QPushButton(QStringLiteral("finish"), &wizard);
        finish->setObjectName(QStringLiteral("finish"));
        QObject::connect(finish, &QPushButton::clicked, &wizard, &QDialog::accept);
        // rowCount itself stays as it was, so that wizardFinish can put the list back with it.
        if (wizard.exec() == QDialog::Accepted)
            fillHome(rowCount + 1);
    });
    window->show();
}

// Defined here, where QWidget is a complete type, as the unique_ptr members need for deleting it.
BareHome::~BareHome() = default;

void BareHome::fillHome(int rows)
{
    list->clear();
    for (int i = 0; i < rows; ++i)
        addRow(list, QStringLiteral("Enfant %1\nAdolescent").arg(i));
}

// The new window replaces an earlier one, which takes its child widgets with it. The raw pointers
// set here are owned by that window and are valid only as long as it lives.
void BareHome::buildSettings()
{
    settingsWindow = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(settingsWindow.get());
    tabs = new QTabWidget();
    layout->addWidget(tabs);
    for (int tab = 0; tab < TabCount; ++tab) {
        auto *page = new QWidget();
        auto *pageLayout = new QVBoxLayout(page);
        if (tab == TabSites) {
            auto *field = new QLineEdit();
            field->setObjectName(QStringLiteral("field"));
            auto *add = new QPushButton(QStringLiteral("add"));
            add->setObjectName(QStringLiteral("add"));
            auto *remove = new QPushButton(QStringLiteral("remove"));
            remove->setObjectName(QStringLiteral("remove"));
            allowed = new QListWidget();
            blocked = new QListWidget();
            fillSites(allowed, "allowed", sites);
            fillSites(blocked, "blocked", sites);
            for (QWidget *part :
                 std::initializer_list<QWidget *>{field, add, allowed, remove, blocked})
                pageLayout->addWidget(part);
            // The scan stops at the first row that is not smaller than the text. With rows a, c
            // and e, the text d stops at index 2 and lands before e; a duplicate lands before its
            // equal.
            QObject::connect(add, &QPushButton::clicked, [this, field] {
                const QString text = field->text();
                int at = 0;
                while (at < allowed->count() && rowText(allowed, at) < text)
                    ++at;
                addRow(allowed, text, at);
                field->clear();
                changed = true;
            });
            // Without a selected row currentRow() is -1 and no question is asked. takeItem() hands
            // the item over to the caller, hence the delete.
            QObject::connect(remove, &QPushButton::clicked, [this] {
                const int row = allowed->currentRow();
                if (row >= 0 && askYes(settingsWindow.get()))
                    delete allowed->takeItem(row);
            });
        } else {
            for (int i = 0; i < 4; ++i)
                pageLayout->addWidget(new QLabel(QStringLiteral("setting %1.%2").arg(tab).arg(i)));
        }
        tabs->addTab(page, QStringLiteral("tab %1").arg(tab));
    }
    // The signal comes from a mouse press on the bar, before the current tab switches, so the
    // lists are rebuilt while their page is still in front. setCurrentIndex() does not emit it,
    // which lets the gestures change tabs without a question.
    QObject::connect(tabs->tabBar(), &QTabBar::tabBarClicked, [this](int) {
        if (changed && askYes(settingsWindow.get())) {
            // The rebuilt list keeps its length but not the typed text: 200 rows plus one added
            // become 201 generated rows.
            const int kept = allowed->count();
            fillSites(allowed, "allowed", kept);
            fillSites(blocked, "blocked", sites);
        }
        changed = false;
    });
    settingsWindow->resize(700, 500);
    window->hide();
    settingsWindow->show();
}

// Needs at least one row and a visible home window, so closeChild has to run before the next
// round.
bool BareHome::openChild(int, std::vector<double> &samples)
{
    return timeGesture([this](Clock::time_point &) { clickRow(list, list->item(0)); },
                       [this] { return settingsWindow && settingsWindow->isVisible(); }, samples);
}

bool BareHome::openSites(int profileId)
{
    std::vector<double> untimed;
    if (!openChild(profileId, untimed))
        return false;
    tabs->setCurrentIndex(TabSites);
    return settle();
}

bool BareHome::closeChild()
{
    settingsWindow.reset();
    window->show();
    return settle();
}

bool BareHome::scrollAllSites()
{
    tabs->setCurrentIndex(TabSites);
    return scrollThrough(allowed) && scrollThrough(blocked);
}

// The typing is settled before the clock starts, so only the click on "add" and what follows is
// timed. The address must not be listed yet, or the condition would hold without the new row.
bool BareHome::addSite(const QString &address, std::vector<double> &samples)
{
    tabs->setCurrentIndex(TabSites);
    QTest::keyClicks(named(settingsWindow.get(), "field"), address);
    return settle()
           && timeGesture(
               [this](Clock::time_point &) { clickAt(named(settingsWindow.get(), "add")); },
               [this, address] { return rowOf(allowed, address) >= 0; }, samples);
}

bool BareHome::removeSite(const QString &address, std::vector<double> &samples)
{
    const int row = rowOf(allowed, address);
    if (row < 0)
        return failed("the bare list lost a row");
    clickRow(allowed, allowed->item(row));
    // An earlier addSite left the flag set; cleared here, it makes no later tab click ask about
    // that change.
    changed = false;
    return settle()
           && timeGesture(
               [this](Clock::time_point &start) {
                   // Made before the click, because the click does not return until the question
                   // is answered. The driver also moves the start to the "yes" click, which leaves
                   // the opening of the box out of the sample.
                   ModalDriver answer(clickInModal("yes", &start));
                   clickAt(named(settingsWindow.get(), "remove"));
               },
               [this, address] { return rowOf(allowed, address) < 0; }, samples);
}

// The untimed addSite is what sets the changed flag; without it the tab click would bring up no
// question and the start would not move to "yes".
bool BareHome::saveAfterYes(const QString &address, std::vector<double> &samples)
{
    std::vector<double> untimed;
    if (!addSite(address, untimed))
        return false;
    QTabBar *bar = tabs->tabBar();
    return timeGesture(
        [&](Clock::time_point &start) {
            ModalDriver answer(clickInModal("yes", &start));
            clickAt(bar, bar->tabRect(TabPlanning).center());
        },
        [this] { return tabs->currentIndex() == TabPlanning; }, samples);
}

bool BareHome::wizardFinish(std::vector<double> &samples)
{
    const int before = rowCount;
    if (!timeGesture(
            [this](Clock::time_point &start) {
                ModalDriver answer(clickInModal("finish", &start));
                clickAt(named(window.get(), "add"));
            },
            [this, before] { return list->count() == before + 1; }, samples))
        return false;
    // Takes the extra row out again, untimed: 3 rows became 4 and are 3 again for the next round.
    fillHome(rowCount);
    return settle();
}

// The empty window is shown and settled first, so the sample holds the insertions and the layout
// and painting they cause, not the window's own first show.
bool bareHomeList(int rows, std::vector<double> &samples)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *list = new QListWidget();
    layout->addWidget(list);
    window.resize(600, 500);
    window.show();
    if (!settle())
        return false;
    return timeGesture(
        [&](Clock::time_point &) {
            for (int i = 0; i < rows; ++i)
                addRow(list, QStringLiteral("Enfant %1\nAdolescent").arg(i));
        },
        [&] { return list->count() == rows; }, samples);
}

} // namespace screenbench
