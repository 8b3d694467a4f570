// Times the interface's link to the filtering service: each operation goes
// through KDDataManager as the program calls it, against the service
// simulator in this process, beside a raw loopback echo that moves the same
// request and reply bytes (see LoopbackEcho.h). Everything runs in a
// temporary platform root of its own, never the user's.
//
//   linkbench [--profiles N] [--iterations N] [--quiet]
//
// --profiles   size of the generated family (4 to 999, default 50)
// --iterations timed runs of each operation (default 20), after one untimed run
// --quiet      the table only, no progress or notes
#include "BenchFamily.h"
#include "BenchSpread.h"
#include "LoopbackEcho.h"

#include "KDDataManager.h"
#include "KDLogLine.h"
#include "KdPlatform.h"
#include "ServiceSimulator.h"
#include "SimServiceModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Options
{
    int profiles = 50;
    int iterations = 20;
    bool quiet = false;
};

void usage()
{
    std::fprintf(stderr, "usage: linkbench [--profiles N (%d-%d)] [--iterations N] [--quiet]\n",
                 linkbench::MinProfiles, linkbench::MaxProfiles);
}

bool parseOptions(const QStringList &args, Options &options)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == "--quiet") {
            options.quiet = true;
            continue;
        }
        if ((arg != "--profiles" && arg != "--iterations") || i + 1 >= args.size())
            return false;
        bool ok = false;
        const int value = args.at(++i).toInt(&ok);
        if (!ok)
            return false;
        (arg == "--profiles" ? options.profiles : options.iterations) = value;
    }
    return options.profiles >= linkbench::MinProfiles && options.profiles <= linkbench::MaxProfiles
           && options.iterations >= 1;
}

using kdtool::Spread;
using kdtool::spreadOf;

struct Row
{
    std::string name;
    std::vector<linkbench::WireExchange> exchanges;
    Spread product;
    Spread echo;
};

// Secrets of the generated family, random for each run and never printed.
std::u16string randomSecret()
{
    std::u16string secret;
    for (int i = 0; i < 12; ++i)
        secret += char16_t(u'a' + QRandomGenerator::system()->bounded(26));
    return secret;
}

double microsecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

class Bench
{
public:
    Bench(const Options &options, kdsim::SimServiceModel &model, kdsim::SimServiceModel &sizing,
          linkbench::LoopbackEcho &echo)
        : options(options), model(model), sizing(sizing), echo(echo)
    {
    }

    // Runs the operation once untimed to learn the exchanges it makes, then
    // `iterations` times timed, each run followed by the echo of the same
    // exchanges, so a drift in the machine's load touches both sides alike.
    // `prepare` runs untimed before every run.
    bool measure(const std::string &name, const std::function<void()> &prepare,
                 const std::function<bool()> &operation, Row &row)
    {
        row.name = name;
        progress(name);
        prepare();
        model.clearLog();
        if (!operation())
            return failed(name + ": the operation failed");
        if (!learnExchanges(row))
            return failed(name + ": " + error);
        echo.setScript(row.exchanges);
        std::vector<double> product;
        std::vector<double> raw;
        for (int i = 0; i < options.iterations; ++i) {
            prepare();
            model.clearLog();
            auto start = std::chrono::steady_clock::now();
            const bool ok = operation();
            product.push_back(microsecondsSince(start));
            if (!ok)
                return failed(name + ": the operation failed");
            if (model.requests().size() != row.exchanges.size())
                return failed(name + ": the number of exchanges changed between runs");
            start = std::chrono::steady_clock::now();
            for (const linkbench::WireExchange &exchange : row.exchanges) {
                if (!echo.roundTrip(exchange))
                    return failed(name + ": " + echo.error());
            }
            raw.push_back(microsecondsSince(start));
        }
        row.product = spreadOf(product);
        row.echo = spreadOf(raw);
        return true;
    }

private:
    // The requests the simulator received, and the reply a model with the
    // same family gives to each, as packages on the wire.
    bool learnExchanges(Row &row)
    {
        row.exchanges.clear();
        for (const kdsim::SimRequest &request : model.requests()) {
            const kdsim::SimAnswer answer = sizing.answer(request.raw, request.connectionId);
            if (!answer.hasReply) {
                error = "request " + std::to_string(request.code) + " has no reply";
                return false;
            }
            linkbench::WireExchange exchange;
            exchange.requestBytes = request.raw.size();
            exchange.replyPackages = linkbench::replyPackageSizes(answer.reply.size());
            row.exchanges.push_back(exchange);
        }
        if (row.exchanges.empty()) {
            error = "nothing crossed the link";
            return false;
        }
        return true;
    }

    void progress(const std::string &name) const
    {
        if (!options.quiet)
            std::fprintf(stderr, "measuring %s...\n", name.c_str());
    }

    static bool failed(const std::string &why)
    {
        std::fprintf(stderr, "linkbench: %s\n", why.c_str());
        return false;
    }

    const Options &options;
    kdsim::SimServiceModel &model;
    kdsim::SimServiceModel &sizing;
    linkbench::LoopbackEcho &echo;
    std::string error;
};

void printTable(const Options &options, const std::vector<Row> &rows)
{
    if (!options.quiet)
        std::printf("Link benchmark: %d profiles, %d iterations; times in microseconds\n\n",
                    options.profiles, options.iterations);
    std::printf("%-18s %5s %5s %9s %10s | %10s %9s %9s | %9s %8s %8s | %6s\n", "operation", "exch",
                "msgs", "request B", "reply B", "product", "p10", "p90", "echo", "p10", "p90",
                "ratio");
    for (const Row &row : rows) {
        int64_t request = 0;
        int64_t reply = 0;
        for (const linkbench::WireExchange &exchange : row.exchanges) {
            request += exchange.requestBytes;
            reply += exchange.replyBytes();
        }
        const double ratio = row.echo.median > 0 ? row.product.median / row.echo.median : 0;
        std::printf("%-18s %5zu %5zu %9lld %10lld | %10.1f %9.1f %9.1f | %9.1f %8.1f %8.1f | "
                    "%6.1f\n",
                    row.name.c_str(), row.exchanges.size(), 2 * row.exchanges.size(),
                    (long long)request, (long long)reply, row.product.median, row.product.p10,
                    row.product.p90, row.echo.median, row.echo.p10, row.echo.p90, ratio);
    }
    if (!options.quiet) {
        // A round trip carries two messages, so the echo of the exchanges in
        // turn is read against both "per exchange" and "per message".
        const Row &road = rows.back();
        const double exchanges = double(road.exchanges.size());
        const double perExchange = road.echo.median / exchanges;
        std::printf("\nproduct: through KDDataManager, as the program calls it; echo: the same "
                    "request and reply bytes\non a raw loopback connection (TCP_NODELAY), reply "
                    "packages written one by one.\n%s: importData() and getAllCategory(), the "
                    "program's start-up; its echo is the\nsame %zu exchanges in turn. Per "
                    "exchange: product %.1f, echo round trip %.1f;\necho round trip x %zu "
                    "messages: %.1f, ratio %.1f.\n",
                    road.name.c_str(), road.exchanges.size(), road.product.median / exchanges,
                    perExchange, 2 * road.exchanges.size(), 2 * road.echo.median,
                    road.product.median / (2 * road.echo.median));
    }
}

void dropDebugMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // The data manager's qDebug lines would break up the table; warnings stay.
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir root;
    if (!root.isValid()) {
        std::fprintf(stderr, "linkbench: no temporary folder\n");
        return 1;
    }
    // Set before anything reads the root, so the service's port files, the
    // recorder and the log all land in the temporary folder.
    qputenv("KD_PLATFORM_ROOT", root.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    kdwin::testing::resetForTest(root.path());
    Options options;
    if (!parseOptions(app.arguments(), options)) {
        usage();
        return 2;
    }
    qInstallMessageHandler(dropDebugMessages);
    // The program logs at level 5 into a folder the run command creates: the
    // log's cost is part of what a message costs.
    KDLogLine::setMaxLevel(5);
    KDLogLine::setFilePath("C:\\bloat\\UI.txt");
    QDir().mkpath(kdwin::nativePath(QStringLiteral("C:\\bloat")));

    const std::u16string password = randomSecret();
    const kdsim::SimState family
        = linkbench::benchFamily(options.profiles, password, randomSecret());
    kdsim::SimServiceModel model(family);
    kdsim::SimServiceModel sizing(family);
    kdsim::ServiceSimulator sim;
    sim.setRequestHandler(model.handler());
    if (!sim.start()) {
        std::fprintf(stderr, "linkbench: the service simulator did not start\n");
        return 1;
    }
    linkbench::LoopbackEcho echo;
    if (!echo.start()) {
        std::fprintf(stderr, "linkbench: %s\n", echo.error().c_str());
        return 1;
    }

    KDDataManager *data = KDDataManager::instance();
    const int child = options.profiles; // the last child
    const auto nothing = [] {};
    Bench bench(options, model, sizing, echo);
    // The start-up import runs first: it fills the cache the others need.
    Row query, passwordCheck, userImport, startup;
    const bool ok
        = bench.measure(
              "start-up import", [data] { data->clientData().clear(); },
              [data] { return data->importData() && !data->getAllCategory().empty(); }, startup)
          && bench.measure(
              "safe-search query", nothing, [data, child] { return data->getSafeSearch(child); },
              query)
          && bench.measure(
              "password check", nothing,
              [data, &password] { return data->checkUserPassword(linkbench::ParentId, password); },
              passwordCheck)
          && bench.measure(
              "user import", nothing, [data, child] { return data->importUser(child); },
              userImport);
    sim.stop();
    if (!ok)
        return 1;
    if (model.violations() != 0 || sim.violations() != 0) {
        std::fprintf(stderr, "linkbench: the simulator saw protocol violations\n");
        return 1;
    }
    printTable(options, {query, passwordCheck, userImport, startup});
    return 0;
}
