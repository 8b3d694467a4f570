// The program's own screens, driven through their public entry points and
// real clicks against the service's stand-in in this process: the home
// screen and its rows, a child's settings and its sites page, the profile
// wizard and the save question. Each timed method runs one round of one
// gesture and adds its milliseconds to `samples`.
#pragma once

#include "BenchApplication.h"

#include <QString>

#include <memory>
#include <vector>

class KDChildSettings;
class KDHome;

namespace screenbench {

class ProductHome
{
public:
    ProductHome();
    ~ProductHome();

    // Shown, with its worker at the program's pace, until it lists `rows`
    // rows and is still.
    bool show(int rows);

    // A click on the profile's row until its settings are filled and still.
    bool openChild(int profileId, std::vector<double> &samples);
    // Untimed: the settings open from the row, and their sites page shown.
    bool openSites(int profileId);
    // Back to the home screen; a save question is answered "Non".
    bool closeChild();
    // On the sites page: an address typed, then "add" until its row shows.
    bool addSite(const QString &address, std::vector<double> &samples);
    // Its row selected and its delete button clicked, untimed; then the
    // time from "Oui" in the question until the row is gone and all still.
    bool removeSite(const QString &address, std::vector<double> &samples);
    // On the sites page: an address added, untimed; then the planning tab,
    // whose save question is answered "Oui". The time runs from that click
    // to still, less the time the service took for the requests meanwhile.
    bool saveAfterYes(const QString &address, std::vector<double> &samples);
    // The wizard run from the add-user tile, its steps filled in; the time
    // runs from the click on its last "Suivant" until the home screen lists
    // the new profile and is still. The profile is deleted afterwards.
    bool wizardFinish(std::vector<double> &samples);

private:
    KDChildSettings *settings() const;

    std::unique_ptr<KDHome> home;
};

// A fresh home screen, its worker idle, is handed the cache's user list; the
// time runs until it lists `rows` rows and is still.
bool buildHomeList(int rows, std::vector<double> &samples);

// How long the service's stand-in spent answering since a moment, in ms.
using ServiceTime = std::function<double(Clock::time_point since)>;
void setServiceTime(ServiceTime time);

} // namespace screenbench
