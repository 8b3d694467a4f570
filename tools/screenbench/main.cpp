// Times the program's screens on big families and long lists, each gesture
// beside bare Qt widgets doing the same thing in the same run (see
// BareScreens.h), and prints medians, p10/p90 and the ratio product/bare.
// The screens run in this process, offscreen unless QT_QPA_PLATFORM says
// otherwise, against the service's stand-in over loopback, in a temporary
// platform root of their own; a gesture's time runs until its screen is
// still (see BenchApplication.h). Then the real program and a bare Qt
// program run as processes for start-up, memory and idle time (see
// ProcessBench.h).
//
//   screenbench [--profiles N] [--home-profiles N] [--sites M]
//               [--scroll-sites M[,M...]] [--rounds R] [--idle-seconds S] [--quiet]
//
// --profiles       the family of the child with many sites and of the
//                  wizard (5 to 999, default 200)
// --home-profiles  the family whose home list is built (4 to 999, default 999)
// --sites          sites in each of that child's two lists (default 1000)
// --scroll-sites   the list sizes at which a site is added and removed after
//                  both lists were scrolled through (default 1000,5000)
// --rounds         timed rounds of each gesture (default 5)
// --idle-seconds   how long the programs are watched idle (default 10)
// --quiet          the table only, no progress or notes
#include "BareScreens.h"
#include "BenchApplication.h"
#include "BenchFamily.h"
#include "BenchSpread.h"
#include "Gestures.h"
#include "ProcessBench.h"
#include "ProductScreens.h"

#include "KDBroadcastReceiver.h"
#include "KDChildSettings.h"
#include "KDDataManager.h"
#include "KDLanguage.h"
#include "KDLogLine.h"
#include "KdPlatform.h"
#include "KdToolRoot.h"
#include "ServiceSimulator.h"
#include "SimServiceModel.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

static void registerResources()
{
    Q_INIT_RESOURCE(tutelio);
}

namespace {

using namespace screenbench;

struct Options
{
    int profiles = 200;
    int homeProfiles = 999;
    int sites = 1000;
    std::vector<int> scrollSites{1000, 5000};
    int rounds = 5;
    int idleSeconds = 10;
    bool quiet = false;
};

bool parseOptions(const QStringList &args, Options &options)
{
    const std::pair<const char *, int *> numbers[] = {
        {"--profiles", &options.profiles},
        {"--home-profiles", &options.homeProfiles},
        {"--sites", &options.sites},
        {"--rounds", &options.rounds},
        {"--idle-seconds", &options.idleSeconds},
    };
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--quiet")) {
            options.quiet = true;
            continue;
        }
        if (args.at(i) == QLatin1String("--scroll-sites") && i + 1 < args.size()) {
            options.scrollSites.clear();
            for (const QString &size : args.at(++i).split(QLatin1Char(','))) {
                bool ok = false;
                options.scrollSites.push_back(size.toInt(&ok));
                if (!ok || options.scrollSites.back() < 1)
                    return false;
            }
            continue;
        }
        int *value = nullptr;
        for (const auto &number : numbers) {
            if (args.at(i) == QLatin1String(number.first))
                value = number.second;
        }
        bool ok = false;
        if (!value || i + 1 >= args.size() || (*value = args.at(++i).toInt(&ok), !ok))
            return false;
    }
    // The busy child is profile 4, the first after the three fixed ones.
    return options.profiles >= linkbench::MinProfiles + 1
           && options.profiles <= linkbench::MaxProfiles
           && options.homeProfiles >= linkbench::MinProfiles
           && options.homeProfiles <= linkbench::MaxProfiles && options.sites >= 1
           && options.rounds >= 1 && options.idleSeconds >= 1;
}

struct Row
{
    Row(std::string name, std::string size, std::string unit, std::string target)
        : name(std::move(name))
        , size(std::move(size))
        , unit(std::move(unit))
        , target(std::move(target))
    {
    }
    std::string name;
    std::string size;
    std::string unit;
    std::string target;
    std::vector<double> product;
    std::vector<double> bare;
};

constexpr int kBusyChild = 4;
// Rows of a generated family: every profile but the parent, default and
// offline ones.
int childRows(int profiles)
{
    return profiles - 3;
}

QString siteName(const char *kind, int number)
{
    return QStringLiteral("%1-%2.fr").arg(QLatin1String(kind)).arg(number, 5, 10, QChar('0'));
}

// The generated family, its first child with `sites` addresses in each list.
kdsim::SimState family(int profiles, int sites)
{
    kdsim::SimState state = linkbench::benchFamily(profiles, u"Banc-Parent1", u"Filou");
    std::map<std::u16string, uint8_t> &personal = state.users[kBusyChild].personal;
    personal.clear();
    for (int i = 0; i < sites; ++i) {
        personal[siteName("autorise", i).toStdU16String()] = 1;
        personal[siteName("bloque", i).toStdU16String()] = 0;
    }
    return state;
}

bool importFamily()
{
    KDDataManager *data = KDDataManager::instance();
    data->clientData().clear();
    return data->importData() || failed("the program's cache could not import the family");
}

// How long the stand-in spent in its request handler, for the time a save
// takes beyond the service's answer.
class ServiceClock
{
public:
    kdsim::RequestHandler wrap(kdsim::RequestHandler inner)
    {
        return [this, inner](const QByteArray &request, int connection) {
            const Clock::time_point from = Clock::now();
            kdsim::SimAnswer answer = inner(request, connection);
            std::lock_guard<std::mutex> lock(mutex);
            spans.emplace_back(from, Clock::now());
            return answer;
        };
    }
    double busyMsSince(Clock::time_point since)
    {
        std::lock_guard<std::mutex> lock(mutex);
        double total = 0;
        for (const auto &span : spans) {
            if (span.first >= since)
                total += msBetween(span.first, span.second);
        }
        return total;
    }

private:
    std::mutex mutex;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> spans;
};

void progress(const Options &options, const char *what)
{
    if (!options.quiet)
        std::fprintf(stderr, "measuring %s...\n", what);
}

// The program's screens and the bare ones, each with the samples it fills.
struct Side
{
    HomeGestures &screens;
    std::vector<double> Row::*samples;
};

using Gesture = std::function<bool(HomeGestures &, std::vector<double> &, int round)>;

// Runs a gesture on both sides in turn, round by round, so that a drift in
// the machine's load touches both alike.
bool bothSides(const Options &options, ProductHome &home, BareHome &bare, Row &row,
               const Gesture &gesture)
{
    const Side sides[] = {{home, &Row::product}, {bare, &Row::bare}};
    for (int r = 0; r < options.rounds; ++r) {
        for (const Side &side : sides) {
            if (!gesture(side.screens, row.*side.samples, r))
                return false;
        }
    }
    return true;
}

Gesture openAndClose(int child)
{
    return [child](HomeGestures &screens, std::vector<double> &samples, int) {
        return screens.openChild(child, samples) && screens.closeChild();
    };
}

// The child with many sites: opening it, one site added and removed, and
// the wizard's finish in the same family.
bool busyFamilyRows(const Options &options, kdsim::SimServiceModel &model, Row &open, Row &add,
                    Row &remove, Row &wizard)
{
    model.setState(family(options.profiles, options.sites));
    if (!importFamily())
        return false;
    const int rows = childRows(options.profiles);
    ProductHome home;
    BareHome bare(rows, options.sites);
    if (!home.show(rows))
        return false;
    progress(options, "opening the child with many sites");
    if (!bothSides(options, home, bare, open, openAndClose(kBusyChild)))
        return false;
    progress(options, "adding and removing a site");
    if (!home.openSites(kBusyChild) || !bare.openSites(kBusyChild))
        return false;
    // Between two rows of the list, not at its end.
    const auto address = [&options](int round) {
        return siteName("autorise", options.sites / 2) + QString::number(round);
    };
    const Gesture addOne = [&](HomeGestures &screens, std::vector<double> &samples, int round) {
        return screens.addSite(address(round), samples);
    };
    const Gesture removeOne = [&](HomeGestures &screens, std::vector<double> &samples, int round) {
        return screens.removeSite(address(round), samples);
    };
    if (!bothSides(options, home, bare, add, addOne)
        || !bothSides(options, home, bare, remove, removeOne) || !home.closeChild()
        || !bare.closeChild())
        return false;
    progress(options, "the wizard's finish");
    return bothSides(options, home, bare, wizard,
                     [](HomeGestures &screens, std::vector<double> &samples, int) {
                         return screens.wizardFinish(samples);
                     });
}

// Both lists scrolled through first, so that every row has been in view:
// then one site added, and (in later rounds) removed, at each list size.
bool scrolledListRows(const Options &options, kdsim::SimServiceModel &model, int sites, Row &add,
                      Row &remove)
{
    model.setState(family(options.profiles, sites));
    if (!importFamily())
        return false;
    const int rows = childRows(options.profiles);
    ProductHome home;
    BareHome bare(rows, sites);
    if (!home.show(rows) || !home.openSites(kBusyChild) || !bare.openSites(kBusyChild))
        return false;
    const auto address = [sites](int round) {
        return siteName("autorise", sites / 2) + QStringLiteral("d") + QString::number(round);
    };
    const Gesture addOne = [&](HomeGestures &screens, std::vector<double> &samples, int round) {
        return screens.scrollAllSites() && screens.addSite(address(round), samples);
    };
    const Gesture removeOne = [&](HomeGestures &screens, std::vector<double> &samples, int round) {
        return screens.scrollAllSites() && screens.removeSite(address(round), samples);
    };
    return bothSides(options, home, bare, add, addOne)
           && bothSides(options, home, bare, remove, removeOne) && home.closeChild()
           && bare.closeChild();
}

bool homeListRow(const Options &options, kdsim::SimServiceModel &model, Row &row)
{
    progress(options, "building the home list");
    model.setState(family(options.homeProfiles, 1));
    if (!importFamily())
        return false;
    const int rows = childRows(options.homeProfiles);
    for (int r = 0; r < options.rounds; ++r) {
        if (!buildHomeList(rows, row.product) || !bareHomeList(rows, row.bare))
            return false;
    }
    return true;
}

// The demo family: a click on a child, and "Oui" after one page changed.
bool demoRows(const Options &options, kdsim::SimServiceModel &model, Row &firstOpen, Row &open,
              Row &save)
{
    progress(options, "the demo family's screens");
    QString error;
    if (!model.loadFixture(QStringLiteral(KD_FIXTURES_DIR "/demo-family.json"), &error))
        return failed(error.toStdString());
    if (!importFamily())
        return false;
    int child = 0;
    int rows = 0;
    for (const auto &entry : KDDataManager::instance()->getUserInfoList()) {
        const uint16_t fixed
            = KDUserInfo::FlagParent | KDUserInfo::FlagDefault | KDUserInfo::FlagOffline;
        if (entry.second.flags & fixed)
            continue;
        ++rows;
        if (!child)
            child = entry.first;
    }
    // The demo's children have a handful of sites each.
    constexpr int kDemoSites = 3;
    // A fresh home each round: its first click builds the settings window.
    for (int r = 0; r < options.rounds; ++r) {
        ProductHome freshHome;
        BareHome freshBare(rows, kDemoSites);
        if (!freshHome.show(rows) || !freshHome.openChild(child, firstOpen.product)
            || !freshHome.closeChild() || !freshBare.openChild(child, firstOpen.bare)
            || !freshBare.closeChild())
            return false;
    }
    ProductHome home;
    BareHome bare(rows, kDemoSites);
    if (!home.show(rows) || !bothSides(options, home, bare, open, openAndClose(child)))
        return false;
    std::vector<double> untimed;
    if (!home.openChild(child, untimed) || !bare.openChild(child, untimed))
        return false;
    const Gesture saveOne = [](HomeGestures &screens, std::vector<double> &samples, int round) {
        return screens.saveAfterYes(siteName("banc-oui", round), samples);
    };
    return bothSides(options, home, bare, save, saveOne) && home.closeChild() && bare.closeChild();
}

void printTable(const Options &options, const std::vector<Row> &rows)
{
    if (!options.quiet)
        std::printf("Screen benchmark: %d rounds; product: the program's screens, bare: plain "
                    "Qt widgets doing the same\n\n",
                    options.rounds);
    std::printf("%-26s %-16s %-4s | %9s %9s %9s | %9s %9s %9s | %7s | %s\n", "gesture", "size",
                "unit", "product", "p10", "p90", "bare", "p10", "p90", "ratio", "target");
    for (const Row &row : rows) {
        const kdtool::Spread product = kdtool::spreadOf(row.product);
        const kdtool::Spread bare = kdtool::spreadOf(row.bare);
        // Nothing to divide by when the bare side never ran (an idle program
        // that never woke up).
        char ratio[16] = "-";
        if (bare.median > 0)
            std::snprintf(ratio, sizeof ratio, "%.2f", product.median / bare.median);
        std::printf("%-26s %-16s %-4s | %9.2f %9.2f %9.2f | %9.2f %9.2f %9.2f | %7s | %s\n",
                    row.name.c_str(), row.size.c_str(), row.unit.c_str(), product.median,
                    product.p10, product.p90, bare.median, bare.p10, bare.p90, ratio,
                    row.target.c_str());
    }
    if (!options.quiet)
        std::printf("\nA time runs until the screen is still: its event loop idle for %d ms. "
                    "\"after Oui\" is less the time\nthe service's stand-in spent answering. "
                    "start-up: from exec to the first window after the splash;\nRSS and idle: "
                    "the program at its home screen with the demo family, the bare program "
                    "showing\na window, watched side by side for %d s. Read the ratios: the "
                    "machine's noise touches both sides.\n\"waiting for a CPU\": the part of "
                    "the start-up the main thread was ready to run while the\nmachine ran "
                    "other work; a slow start-up with a long wait is the machine's, not the "
                    "program's.\n\"vs ticking\": the bare side is the bare program waking as the "
                    "idle program must (a thread every\n%d ms, a timer every %d ms) and doing "
                    "nothing else: what those wake-ups alone cost on this machine.\n",
                    BenchApplication::kQuietMs, options.idleSeconds, kIdleStepMs, kIdlePollMs);
}

void dropDebugMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // The screens' qDebug lines would break up the table, and so would the
    // offscreen platform's notes on what it cannot do; warnings stay.
    if (type != QtDebugMsg && type != QtInfoMsg
        && !message.startsWith(QLatin1String("This plugin does not support")))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

std::string count(int n, const char *what)
{
    return std::to_string(n) + " " + what;
}

} // namespace

int main(int argc, char **argv)
{
    const QTemporaryDir root;
    if (!kdtool::useOwnRoot(root, "screenbench"))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    BenchApplication app(argc, argv);
    registerResources();
    Options options;
    if (!parseOptions(app.arguments(), options)) {
        std::fprintf(stderr,
                     "usage: screenbench [--profiles N (5-999)] [--home-profiles N (4-999)] "
                     "[--sites M] [--scroll-sites M[,M...]] [--rounds R] [--idle-seconds S] "
                     "[--quiet]\n");
        return 2;
    }
    qInstallMessageHandler(dropDebugMessages);
    // As the program runs: its log at level 5, its texts, its font.
    KDLogLine::setMaxLevel(5);
    KDLogLine::setFilePath("C:\\bloat\\UI.txt");
    QDir().mkpath(kdwin::nativePath(QStringLiteral("C:\\bloat")));
    KDLanguage::getInstance()->language = QStringLiteral("French");
    KDLanguage::getInstance()->loadAllText();
    QFont font = QApplication::font();
    font.setPixelSize(11);
    QApplication::setFont(font);
    // No local account to bind: the wizard starts at the name.
    QFile accounts(root.path() + QStringLiteral("/system.json"));
    if (!accounts.open(QIODevice::WriteOnly) || accounts.write("{\"accounts\": []}\n") < 0)
        return failed("cannot write the accounts"), 1;
    accounts.close();
    KDChildSettings::tipsEnabled = false;

    kdsim::SimServiceModel model;
    ServiceClock serviceClock;
    kdsim::ServiceSimulator simulator;
    simulator.setRequestHandler(serviceClock.wrap(model.handler()));
    if (!simulator.start())
        return failed("the service's stand-in did not start"), 1;
    setServiceTime(
        [&serviceClock](Clock::time_point since) { return serviceClock.busyMsSince(since); });

    const std::string sites = count(options.sites, "sites/list");
    const std::string family = count(options.profiles, "profiles");
    Row open{"open child (many sites)", sites, "ms", "< 500"};
    Row add{"add one site", sites, "ms", "< 50"};
    Row remove{"remove one site", sites, "ms", "< 50"};
    Row home{"home list built", count(options.homeProfiles, "profiles"), "ms", "< 500"};
    Row wizard{"wizard finish", family, "ms", "< 300"};
    Row firstOpen{"first open of a child", "demo family", "ms", "<= 100"};
    Row demoOpen{"open child (demo)", "demo family", "ms", "<= 100"};
    Row save{"after Oui", "demo family", "ms", "<= 50"};
    Row start{"start-up", "demo family", "ms", "<= bare + 300"};
    Row startWait{"start-up waiting for a CPU", "demo family", "ms", ""};
    Row rss{"RSS at home", "demo family", "MiB", "<= 1.2x"};
    Row cpu{"idle CPU", count(options.idleSeconds, "s"), "%", "<= 0.1"};
    Row wakeups{"idle wake-ups", count(options.idleSeconds, "s"), "/s", ""};
    // The same beside the bare program ticking as the idle program must: the
    // floor a wake-up costs on this machine.
    Row cpuTicking{"idle CPU vs ticking", count(options.idleSeconds, "s"), "%", "floor"};
    Row wakeupsTicking{"idle wake-ups vs ticking", count(options.idleSeconds, "s"), "/s", "floor"};

    std::vector<Row> scrolled;
    for (int size : options.scrollSites) {
        scrolled.emplace_back("add after full scroll", count(size, "sites/list"), "ms", "< 50");
        scrolled.emplace_back("remove after full scroll", count(size, "sites/list"), "ms", "< 50");
    }
    bool ok = busyFamilyRows(options, model, open, add, remove, wizard)
              && homeListRow(options, model, home)
              && demoRows(options, model, firstOpen, demoOpen, save);
    for (size_t i = 0; ok && i < options.scrollSites.size(); ++i) {
        progress(options, "adding and removing a site after a full scroll");
        ok = scrolledListRows(options, model, options.scrollSites[i], scrolled[2 * i],
                              scrolled[2 * i + 1]);
    }
    KDBroadcastReceiver::shutdownInstance();
    simulator.stop();
    ProcessSamples program;
    ProcessSamples plain;
    ProcessSamples ticking;
    if (ok) {
        progress(options, "the programs' start-up, memory and idle time");
        ProcessBench processes(root.path() + QStringLiteral("/programs"), options.idleSeconds,
                               !options.quiet);
        ok = processes.startService();
        for (int r = 0; ok && r < options.rounds; ++r)
            ok = processes.round(program, plain, ticking);
        start.product = program.startMs;
        start.bare = plain.startMs;
        startWait.product = program.startWaitMs;
        startWait.bare = plain.startWaitMs;
        rss.product = program.rssMiB;
        rss.bare = plain.rssMiB;
        cpu.product = program.cpuPercent;
        cpu.bare = plain.cpuPercent;
        wakeups.product = program.wakeups;
        wakeups.bare = plain.wakeups;
        cpuTicking.product = program.cpuPercent;
        cpuTicking.bare = ticking.cpuPercent;
        wakeupsTicking.product = program.wakeups;
        wakeupsTicking.bare = ticking.wakeups;
    }
    if (!ok)
        return 1;
    std::vector<Row> table{open, add, remove, home, wizard, firstOpen, demoOpen, save};
    table.insert(table.end(), scrolled.begin(), scrolled.end());
    table.insert(table.end(), {start, rss, cpu, wakeups, startWait, cpuTicking, wakeupsTicking});
    printTable(options, table);
    if (!options.quiet) {
        std::printf("\nIdle, thread by thread (medians and p90 over the rounds):\n");
        printThreads("product", program);
        printThreads("bare", plain);
        printThreads("bare, ticking", ticking);
    }
    return 0;
}
