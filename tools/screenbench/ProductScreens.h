// The program's own screens, driven through their public entry points and
// real clicks against the service's stand-in in this process: the home
// screen and its rows, a child's settings and its sites page, the profile
// wizard and the save question. Each timed method runs one round of one
// gesture and adds its milliseconds to `samples`.
#pragma once

#include "BenchApplication.h"
#include "Gestures.h"

#include <QString>

#include <memory>
#include <vector>

class KDChildSettings;
class KDHome;

namespace screenbench {

class ProductHome : public HomeGestures
{
public:
    ProductHome();
    ~ProductHome() override;

    // Shown, with its worker at the program's pace, until it lists `rows`
    // rows and is still.
    bool show(int rows);

    bool openChild(int profileId, std::vector<double> &samples) override;
    bool openSites(int profileId) override;
    // A save question is answered "Non".
    bool closeChild() override;
    bool scrollAllSites() override;
    bool addSite(const QString &address, std::vector<double> &samples) override;
    bool removeSite(const QString &address, std::vector<double> &samples) override;
    // Less the time the service took for the requests meanwhile.
    bool saveAfterYes(const QString &address, std::vector<double> &samples) override;
    // The wizard runs from the add-user tile; its profile is deleted after.
    bool wizardFinish(std::vector<double> &samples) override;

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
