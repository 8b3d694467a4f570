#include "ProcessBench.h"

#include "BenchApplication.h"
#include "Gestures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>

#include <unistd.h>

#include <chrono>

namespace screenbench {

namespace {

// The demo family's parent password (sim/fixtures/demo-family.json).
const char kDemoPassword[] = "Parent1";
constexpr int kStartTimeoutMs = 60000;
// Left to the programs after they reached their screen, before they are
// measured: the last paints and the log's batch are out of the way.
constexpr int kSettleMs = 1000;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The steady clock's nanoseconds the driver wrote after `what`, or -1.
long long mark(const QString &report, const char *what)
{
    for (const QByteArray &line : readAll(report).split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2 && words[0] == what)
            return words[1].toLongLong();
    }
    return -1;
}

// A process's CPU time in ns and its voluntary context switches, summed over
// its threads.
struct Usage
{
    double cpuNs = 0;
    double switches = 0;
};

Usage usageOf(qint64 pid)
{
    Usage usage;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString base = tasks + QLatin1Char('/') + task;
        const QList<QByteArray> sched = readAll(base + QStringLiteral("/schedstat")).split(' ');
        if (!sched.isEmpty() && !sched[0].isEmpty()) {
            usage.cpuNs += sched[0].toDouble();
        } else {
            // Without schedstat: utime and stime in clock ticks, after the
            // command's closing parenthesis.
            const QByteArray stat = readAll(base + QStringLiteral("/stat"));
            const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 12)
                usage.cpuNs += (fields[11].toDouble() + fields[12].toDouble()) * 1e9
                               / double(sysconf(_SC_CLK_TCK));
        }
        for (const QByteArray &line : readAll(base + QStringLiteral("/status")).split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                usage.switches += line.mid(line.indexOf(':') + 1).trimmed().toDouble();
        }
    }
    return usage;
}

double rssMiBOf(qint64 pid)
{
    for (const QByteArray &line : readAll(QStringLiteral("/proc/%1/status").arg(pid)).split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

void end(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

struct ProcessBench::Started
{
    ~Started() { end(process); }
    // Asks the process itself: without an event loop the object's state is
    // not kept up to date.
    bool ended() { return process.state() == QProcess::NotRunning || process.waitForFinished(0); }

    QProcess process;
    QString report;
    double startMs = 0;
};

ProcessBench::ProcessBench(const QString &folder, int idle) : root(folder), idleSeconds(idle) {}

ProcessBench::~ProcessBench()
{
    end(service);
}

bool ProcessBench::startService()
{
    QDir().mkpath(root + QStringLiteral("/drive_c/bloat"));
    service.setStandardOutputFile(QProcess::nullDevice());
    service.setStandardErrorFile(QProcess::nullDevice());
    service.start(QStringLiteral(KD_KDSIM_PATH),
                  {QStringLiteral("--root"), root, QStringLiteral("--fixture"),
                   QStringLiteral(KD_FIXTURES_DIR "/demo-family.json")});
    const QString port = root + QStringLiteral("/drive_c/ProgramData/Tutelio Sarvolt/BRPort.dat");
    return (service.waitForStarted(5000)
            && waitFor([&] { return QFile::exists(port) || service.state() != QProcess::Running; },
                       kStartTimeoutMs)
            && service.state() == QProcess::Running)
           || failed("the service's stand-in did not start");
}

bool ProcessBench::start(Started &run, const QString &program, bool toHome)
{
    run.report
        = root + (toHome ? QStringLiteral("/report-product") : QStringLiteral("/report-bare"));
    QFile::remove(run.report);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KD_PLATFORM_ROOT"), root);
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(SCREENBENCH_PLUGIN_DIR));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("screenbenchdriver"));
    env.insert(QStringLiteral("SCREENBENCH_REPORT"), run.report);
    if (toHome)
        env.insert(QStringLiteral("SCREENBENCH_PASSWORD"), QLatin1String(kDemoPassword));
    else
        env.remove(QStringLiteral("SCREENBENCH_PASSWORD"));
    run.process.setProcessEnvironment(env);
    run.process.setStandardOutputFile(QProcess::nullDevice());
    run.process.setStandardErrorFile(QProcess::nullDevice());
    const long long exec
        = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
              .count();
    run.process.start(program, QStringList());
    if (!run.process.waitForStarted(kStartTimeoutMs))
        return failed(QFileInfo(program).fileName().toStdString() + " did not start");
    const char *last = toHome ? "home" : "shown";
    const Clock::time_point begin = Clock::now();
    while (mark(run.report, last) < 0) {
        if (run.ended())
            return failed(QFileInfo(program).fileName().toStdString() + " ended before its window");
        if (msBetween(begin, Clock::now()) > kStartTimeoutMs)
            return failed(QFileInfo(program).fileName().toStdString()
                          + " did not reach its window in time");
        QThread::msleep(10);
    }
    run.startMs = double(mark(run.report, "shown") - exec) / 1e6;
    return true;
}

bool ProcessBench::round(ProcessSamples &product, ProcessSamples &bare)
{
    Started program;
    Started plain;
    if (!start(program, QStringLiteral(KD_TUTELIO_PATH), true)
        || !start(plain, QStringLiteral(SCREENBENCH_BARE_PATH), false))
        return false;
    QThread::msleep(kSettleMs);
    const qint64 pids[] = {program.process.processId(), plain.process.processId()};
    ProcessSamples *into[] = {&product, &bare};
    Usage before[2];
    for (int i = 0; i < 2; ++i) {
        into[i]->rssMiB.push_back(rssMiBOf(pids[i]));
        before[i] = usageOf(pids[i]);
    }
    const Clock::time_point from = Clock::now();
    QThread::msleep(unsigned(idleSeconds) * 1000);
    const double seconds = msBetween(from, Clock::now()) / 1000.0;
    for (int i = 0; i < 2; ++i) {
        const Usage after = usageOf(pids[i]);
        into[i]->cpuPercent.push_back((after.cpuNs - before[i].cpuNs) / (seconds * 1e9) * 100.0);
        into[i]->wakeups.push_back((after.switches - before[i].switches) / seconds);
    }
    if (program.ended() || plain.ended())
        return failed("a program ended while it was watched idle");
    product.startMs.push_back(program.startMs);
    bare.startMs.push_back(plain.startMs);
    return true;
}

} // namespace screenbench
