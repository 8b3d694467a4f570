// The floor the program's gestures are read against: plain Qt widgets doing
// the same thing in the same process, each row a text item of a QListWidget:
//  - a home window listing the profiles; a click on a row builds a settings
//    window of five tabs whose sites tab holds two lists of the child's rows;
//  - adding a site inserts one row at its sorted place; removing one asks a
//    yes/no dialog, then takes its row out;
//  - leaving a changed tab asks the same dialog, and "yes" rebuilds that
//    tab's lists only before the next tab shows;
//  - the wizard's finish is a modal dialog whose button closes it, after
//    which the home list is built again with one row more.
#pragma once

#include "BenchApplication.h"
#include "Gestures.h"

#include <QString>

#include <memory>
#include <vector>

class QListWidget;
class QTabWidget;
class QWidget;

namespace screenbench {

class BareHome : public HomeGestures
{
public:
    // A home list of `rows` rows; the child opened from it has
    // `sitesPerList` sites in each list.
    BareHome(int rows, int sitesPerList);
    ~BareHome() override;

    // Opens the first row, whichever profile is asked for.
    bool openChild(int profileId, std::vector<double> &samples) override;
    bool openSites(int profileId) override;
    bool closeChild() override;
    bool scrollAllSites() override;
    bool addSite(const QString &address, std::vector<double> &samples) override;
    bool removeSite(const QString &address, std::vector<double> &samples) override;
    bool saveAfterYes(const QString &address, std::vector<double> &samples) override;
    bool wizardFinish(std::vector<double> &samples) override;

private:
    void fillHome(int rows);
    void buildSettings();

    std::unique_ptr<QWidget> window;
    QListWidget *list = nullptr;
    int rowCount;
    int sites;
    std::unique_ptr<QWidget> settingsWindow;
    QTabWidget *tabs = nullptr;
    QListWidget *allowed = nullptr;
    QListWidget *blocked = nullptr;
    bool changed = false;
};

// An empty list in a shown window gets `rows` labelled rows.
bool bareHomeList(int rows, std::vector<double> &samples);

} // namespace screenbench
