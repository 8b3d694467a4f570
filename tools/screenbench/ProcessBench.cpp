/*
 * Measures whole programs from outside: how long they take to show a window, and what memory, CPU
 * time and wake-ups they cost while idle. start launches a process with the path of a report file
 * and polls that file for the marks that tell how far it has come. round keeps three such
 * processes running side by side, reads their threads' counters from /proc before and after an
 * idle stretch, and turns the differences into rates. The service and the programs are all given
 * the same root folder. printThreads sums up the collected samples per thread.
 */
#include "ProcessBench.h"

#include "BenchApplication.h"
#include "BenchSpread.h"
#include "Gestures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace screenbench {

namespace {

// The demo family's parent password (sim/fixtures/demo-family.json).
const char kDemoPassword[] = "Parent1";
constexpr int kStartTimeoutMs = 60000;
// Left to the programs after they reached their screen, before they are
// measured: the last paints and the log's batch are out of the way.
constexpr int kSettleMs = 1000;

// A file that cannot be opened reads as empty. That covers a report not written yet and a /proc
// entry whose thread has ended, so callers need no separate check.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The steady clock's nanoseconds the driver wrote after `what`, or -1.
long long mark(const QString &report, const char *what)
{
    // Only lines of exactly two words count, and the first match wins: "shown 5000" gives 5000 for
    // "shown".
    for (const QByteArray &line : readAll(report).split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2 && words[0] == what)
            return words[1].toLongLong();
    }
    return -1;
}

// A thread's CPU time in ns and its voluntary context switches: each is a
// wake-up after the thread slept (a timer, a poll, a wait on a condition).
struct Usage
{
    // Both values run from the thread's birth, so only the difference of two readings describes a
    // period.
    double cpuNs = 0;
    double switches = 0;
};

Usage usageOfTask(const QString &base)
{
    Usage usage;
    const QList<QByteArray> sched = readAll(base + QStringLiteral("/schedstat")).split(' ');
    // Splitting an empty array still gives one empty element, so the element has to be tested as
    // well as the list.
    if (!sched.isEmpty() && !sched[0].isEmpty()) {
        usage.cpuNs = sched[0].toDouble();
    } else {
        // Without schedstat: utime and stime in clock ticks, after the
        // command's closing parenthesis.
        const QByteArray stat = readAll(base + QStringLiteral("/stat"));
        // The command name may itself hold spaces and parentheses, hence the search for the last
        // one. Skipping it and the space makes the state field 0, utime field 11 and stime field
        // 12. At 100 ticks a second, 150 and 50 ticks make 2e9 ns.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            usage.cpuNs = (fields[11].toDouble() + fields[12].toDouble()) * 1e9
                          / double(sysconf(_SC_CLK_TCK));
    }
    for (const QByteArray &line : readAll(base + QStringLiteral("/status")).split('\n')) {
        // Matched at the start of the line, which keeps out the nonvoluntary_ctxt_switches line.
        if (line.startsWith("voluntary_ctxt_switches:"))
            usage.switches = line.mid(line.indexOf(':') + 1).trimmed().toDouble();
    }
    return usage;
}

// Each thread of a process by its name; threads that share a name are told
// apart by their order of birth (thread ids grow).
std::map<std::string, Usage> threadsOf(qint64 pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    // Keyed by number because the directory lists names as text, where 1000 comes before 999 and
    // the order of birth would be lost.
    std::map<long long, QString> byId;
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        byId.emplace(task.toLongLong(), tasks + QLatin1Char('/') + task);
    std::map<std::string, Usage> threads;
    std::map<std::string, int> seen;
    for (const auto &task : byId) {
        std::string name = readAll(task.second + QStringLiteral("/comm")).trimmed().toStdString();
        if (name.empty())
            name = "?";
        // The first thread of a name keeps it and the next ones become name#2, name#3 and so on.
        // round pairs its two readings by these keys.
        if (const int n = ++seen[name]; n > 1)
            name += "#" + std::to_string(n);
        threads[name] = usageOfTask(task.second);
    }
    return threads;
}

Usage total(const std::map<std::string, Usage> &threads)
{
    Usage sum;
    for (const auto &thread : threads) {
        sum.cpuNs += thread.second.cpuNs;
        sum.switches += thread.second.switches;
    }
    return sum;
}

double rssMiBOf(qint64 pid)
{
    for (const QByteArray &line : readAll(QStringLiteral("/proc/%1/status").arg(pid)).split('\n')) {
        // The kernel gives this value in kB, so 51200 becomes 50 MiB. A process without the line,
        // such as one that has ended, counts as 0.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Asks politely first and kills after five seconds. Each wait also collects the ended process, and
// one that never started is left alone.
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

// One launched program with its report and start-up figures. The destructor ends the process, so
// each return from round, early failures included, leaves none of its programs running.
struct ProcessBench::Started
{
    ~Started() { end(process); }
    // Asks the process itself: without an event loop the object's state is
    // not kept up to date.
    bool ended() { return process.state() == QProcess::NotRunning || process.waitForFinished(0); }

    QProcess process;
    QString report;
    double startMs = 0;
    // The main thread's share of the start-up, read as the first window
    // showed (within a poll): on a processor, ready but waiting for one, and
    // the pages it had to read from disk.
    double startCpuMs = 0;
    // Negative means not read yet; start relies on this to call noteStartUp once per run.
    double startWaitMs = -1;
    double startDiskPages = 0;

    // The schedstat file holds nanoseconds spent on a processor, then nanoseconds spent waiting
    // for one. Without that file both become 0, which still marks the reading as done.
    void noteStartUp()
    {
        const QString proc = QStringLiteral("/proc/%1/").arg(process.processId());
        const QList<QByteArray> sched = readAll(proc + QStringLiteral("schedstat")).split(' ');
        startCpuMs = sched.value(0).toDouble() / 1e6;
        startWaitMs = sched.value(1).toDouble() / 1e6;
        // majflt, the 10th field after the command's closing parenthesis.
        const QByteArray stat = readAll(proc + QStringLiteral("stat"));
        startDiskPages = stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(9).toDouble();
    }
};

ProcessBench::ProcessBench(const QString &folder, int idle, bool verbose)
    : root(folder), idleSeconds(idle), verbose(verbose)
{
}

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
    // The port file is the sign that the service is ready. The wait also ends when the process
    // dies, so the state is tested once more to tell the two apart. waitFor runs the event loop,
    // which keeps that state current.
    return (service.waitForStarted(5000)
            && waitFor([&] { return QFile::exists(port) || service.state() != QProcess::Running; },
                       kStartTimeoutMs)
            && service.state() == QProcess::Running)
           || failed("the service's stand-in did not start");
}

// Returns once the program has written its last expected mark: "home" when it is to log in,
// otherwise "shown". On failure the process is left to the destructor of Started.
bool ProcessBench::start(Started &run, const QString &program, const QStringList &arguments,
                         const QString &name, bool toHome)
{
    run.report = root + QStringLiteral("/report-") + name;
    // A report from an earlier round would otherwise be read as this run's marks.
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
    // The environment starts as a copy of this process's own, which is why the password is removed
    // explicitly above when the program should stop at its first window.
    run.process.setProcessEnvironment(env);
    run.process.setStandardOutputFile(QProcess::nullDevice());
    run.process.setStandardErrorFile(QProcess::nullDevice());
    // Read just before the launch, from the same clock as the program's marks, so that the two can
    // be subtracted across processes.
    const long long exec
        = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
              .count();
    run.process.start(program, arguments);
    if (!run.process.waitForStarted(kStartTimeoutMs))
        return failed(QFileInfo(program).fileName().toStdString() + " did not start");
    const char *last = toHome ? "home" : "shown";
    const Clock::time_point begin = Clock::now();
    while (mark(run.report, last) < 0) {
        if (run.startWaitMs < 0 && mark(run.report, "shown") >= 0)
            run.noteStartUp();
        if (run.ended())
            return failed(QFileInfo(program).fileName().toStdString() + " ended before its window");
        if (msBetween(begin, Clock::now()) > kStartTimeoutMs)
            return failed(QFileInfo(program).fileName().toStdString()
                          + " did not reach its window in time");
        // The polling step does not blur the start time, since the program writes the moment
        // itself. It only delays the reading of the start-up counters.
        QThread::msleep(10);
    }
    // The time always runs to the first window, even when the home screen was awaited: a launch at
    // 1,000,000,000 ns and a mark at 1,250,000,000 ns give 250 ms.
    run.startMs = double(mark(run.report, "shown") - exec) / 1e6;
    // The loop ends without this reading when the last mark appears between two polls, as is usual
    // when "shown" is itself the last one.
    if (run.startWaitMs < 0)
        run.noteStartUp();
    return true;
}

// All three programs are up before anything is measured and are watched over the same stretch, so
// that load on the machine falls on each of them alike.
bool ProcessBench::round(ProcessSamples &product, ProcessSamples &bare, ProcessSamples &ticking)
{
    Started program;
    Started plain;
    Started ticker;
    const QString barePath = QStringLiteral(SCREENBENCH_BARE_PATH);
    if (!start(program, QStringLiteral(KD_TUTELIO_PATH), {}, QStringLiteral("product"), true)
        || !start(plain, barePath, {}, QStringLiteral("bare"), false)
        || !start(
            ticker, barePath,
            {QStringLiteral("--ticks"), QString::number(kIdleStepMs), QString::number(kIdlePollMs)},
            QStringLiteral("ticking"), false))
        return false;
    if (verbose) {
        // Each round's start-up taken apart, so that a slow one tells why.
        for (const Started *run : {&program, &plain}) {
            // This round's start time is added only at the end, so the size plus one is its
            // number, counted from 1.
            std::printf("  round %d, %-7s start-up %4.0f ms: main thread on a CPU %4.0f, waiting "
                        "for one %4.0f, pages read from disk %3.0f\n",
                        int(product.startMs.size()) + 1, run == &program ? "product" : "bare",
                        run->startMs, run->startCpuMs, run->startWaitMs, run->startDiskPages);
        }
        std::fflush(stdout);
    }
    QThread::msleep(kSettleMs);
    const qint64 pids[]
        = {program.process.processId(), plain.process.processId(), ticker.process.processId()};
    // The order matches that of pids; one index picks a program's process, samples and first
    // reading.
    ProcessSamples *into[] = {&product, &bare, &ticking};
    constexpr int kPrograms = 3;
    std::map<std::string, Usage> before[kPrograms];
    for (int i = 0; i < kPrograms; ++i) {
        into[i]->rssMiB.push_back(rssMiBOf(pids[i]));
        before[i] = threadsOf(pids[i]);
    }
    const Clock::time_point from = Clock::now();
    QThread::msleep(unsigned(idleSeconds) * 1000);
    // The real length of the sleep is used for the rates, as it may last longer than asked.
    const double seconds = msBetween(from, Clock::now()) / 1000.0;
    for (int i = 0; i < kPrograms; ++i) {
        const std::map<std::string, Usage> after = threadsOf(pids[i]);
        // 100 % is one processor fully busy: 5e7 ns over 10 seconds is 0.5 %. Several busy threads
        // together can exceed 100.
        const auto percent = [seconds](double ns) { return ns / (seconds * 1e9) * 100.0; };
        const Usage sumBefore = total(before[i]);
        const Usage sumAfter = total(after);
        into[i]->cpuPercent.push_back(percent(sumAfter.cpuNs - sumBefore.cpuNs));
        into[i]->wakeups.push_back((sumAfter.switches - sumBefore.switches) / seconds);
        // A thread born during the window counts from nothing.
        for (const auto &thread : after) {
            const auto was = before[i].find(thread.first);
            const Usage start = was == before[i].end() ? Usage() : was->second;
            into[i]->threadCpuPercent[thread.first].push_back(
                percent(thread.second.cpuNs - start.cpuNs));
            into[i]->threadWakeups[thread.first].push_back((thread.second.switches - start.switches)
                                                           / seconds);
        }
    }
    // An ended program's counters read as zero, so it must not pass for an idle one.
    if (program.ended() || plain.ended() || ticker.ended())
        return failed("a program ended while it was watched idle");
    product.startMs.push_back(program.startMs);
    bare.startMs.push_back(plain.startMs);
    product.startWaitMs.push_back(program.startWaitMs);
    bare.startWaitMs.push_back(plain.startWaitMs);
    ticking.startMs.push_back(ticker.startMs);
    ticking.startWaitMs.push_back(ticker.startWaitMs);
    return true;
}

// Prints the median and p90 of each thread over the rounds, those that wake most often first. A
// thread seen in only some rounds is summed up from those alone.
void printThreads(const char *program, const ProcessSamples &samples)
{
    struct Line
    {
        std::string name;
        kdtool::Spread wakeups, cpu;
    };
    std::vector<Line> lines;
    for (const auto &thread : samples.threadWakeups) {
        const auto cpu = samples.threadCpuPercent.find(thread.first);
        lines.push_back(
            {thread.first, kdtool::spreadOf(thread.second),
             kdtool::spreadOf(cpu == samples.threadCpuPercent.end() ? std::vector<double>()
                                                                    : cpu->second)});
    }
    // A stable sort keeps threads with equal medians in the map's order, by name.
    std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
        return a.wakeups.median > b.wakeups.median;
    });
    std::printf("%-26s %-16s | %9s %9s | %9s %9s\n", program, "thread", "wake-ups/s", "p90",
                "CPU %", "p90");
    for (const Line &line : lines)
        std::printf("%-26s %-16s | %9.2f %9.2f | %9.3f %9.3f\n", "", line.name.c_str(),
                    line.wakeups.median, line.wakeups.p90, line.cpu.median, line.cpu.p90);
}

} // namespace screenbench
