// kdsim: the filtering service's stand-in as a program of its own, for demos
// and multi-process tests. Runs until SIGTERM or SIGINT, then stops cleanly
// (the service is published as stopped).
//   kdsim --root DIR [--fixture FILE] [--echo-broadcasts] [--running-delay MS]
//         [--request-port P --broadcast-port P]
// Without a fixture the service holds the seed family of the tests. Lines on
// the standard input are commands (see SimCommands.h), e.g. "broadcast 507 0 8".
// Exits with 3, touching nothing, while another kdsim serves the same root: a
// second one would rewrite the port files under the programs of the first.
#include "ServiceSimulator.h"
#include "SimCommands.h"
#include "SimServiceModel.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// Runs every whole line that has arrived on the standard input; stops
// listening at its end.
void readCommands(QSocketNotifier &notifier, QByteArray &pending,
                  kdsim::ServiceSimulator &simulator, kdsim::SimServiceModel &model)
{
    char buffer[512];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
        notifier.setEnabled(false);
        return;
    }
    pending.append(buffer, int(n));
    int end;
    while ((end = pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(pending.left(end));
        pending.remove(0, end + 1);
        QString reply;
        kdsim::runCommand(line, simulator, model, &reply);
        if (!reply.isEmpty()) {
            std::printf("kdsim: %s\n", qPrintable(reply));
            std::fflush(stdout);
        }
    }
}

// The one place where the simulator is told how to answer.
void installAnswers(kdsim::ServiceSimulator &simulator, kdsim::SimServiceModel &model)
{
    simulator.setRequestHandler(model.handler());
}

} // namespace

int main(int argc, char **argv)
{
    // The platform root must be chosen before anything reads it.
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--root")
            qputenv("KD_PLATFORM_ROOT", argv[i + 1]);
    }
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in for the filtering service"));
    parser.addHelpOption();
    const QCommandLineOption root(QStringLiteral("root"), QStringLiteral("Platform root."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption delay(QStringLiteral("running-delay"),
                                   QStringLiteral("Publish the service as running after MS."),
                                   QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption requestPort(QStringLiteral("request-port"),
                                         QStringLiteral("Request port (default: any free one)."),
                                         QStringLiteral("P"), QStringLiteral("0"));
    const QCommandLineOption broadcastPort(
        QStringLiteral("broadcast-port"), QStringLiteral("Broadcast port (default: any free one)."),
        QStringLiteral("P"), QStringLiteral("0"));
    const QCommandLineOption fixture(QStringLiteral("fixture"),
                                     QStringLiteral("Family to start from (JSON)."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption echo(QStringLiteral("echo-broadcasts"),
                                  QStringLiteral("Announce every change by broadcast."));
    parser.addOptions({root, fixture, echo, delay, requestPort, broadcastPort});
    parser.process(app);
    if (!parser.isSet(root)) {
        std::fprintf(stderr, "kdsim: --root DIR is required\n");
        return 2;
    }
    if (const qint64 other = kdsim::ServiceSimulator::liveRecordedSimulator(parser.value(root))) {
        std::fprintf(stderr,
                     "kdsim: another simulator (pid %lld) already serves the platform root %s; "
                     "not starting\n",
                     static_cast<long long>(other), qPrintable(parser.value(root)));
        return 3;
    }

    kdsim::ServiceSimulator::Options options;
    options.root = parser.value(root);
    bool ok = true;
    bool allOk = true;
    options.runningDelayMs = parser.value(delay).toInt(&ok);
    allOk = allOk && ok && options.runningDelayMs >= 0;
    options.requestPort = parser.value(requestPort).toUShort(&ok);
    allOk = allOk && ok;
    options.broadcastPort = parser.value(broadcastPort).toUShort(&ok);
    allOk = allOk && ok;
    if (!allOk) {
        std::fprintf(stderr, "kdsim: bad number in the options\n");
        return 2;
    }

    kdsim::SimServiceModel model;
    if (parser.isSet(fixture)) {
        QString error;
        if (!model.loadFixture(parser.value(fixture), &error)) {
            std::fprintf(stderr, "kdsim: bad fixture: %s\n", qPrintable(error));
            return 2;
        }
    }
    model.setEchoBroadcasts(parser.isSet(echo));

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return 1;
    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    kdsim::ServiceSimulator simulator(options);
    model.setDataFolder(simulator.dataFolder());
    installAnswers(simulator, model);
    if (!simulator.start()) {
        std::fprintf(stderr, "kdsim: cannot start\n");
        return 1;
    }
    std::printf("kdsim: requests on %u, broadcasts on %u\n", simulator.requestPort(),
                simulator.broadcastPort());
    std::fflush(stdout);
    QByteArray pending;
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, &app,
                     [&] { readCommands(commands, pending, simulator, model); });
    const int code = app.exec();
    simulator.stop();
    return code;
}
