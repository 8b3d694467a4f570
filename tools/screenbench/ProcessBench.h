// The whole program as a process of its own: the real executable started
// against the standalone service stand-in, beside the bare Qt widgets
// program (screenbench-bare). Both carry the benchmark's driver plugin (see
// driver/ScreenbenchDriver.cpp), which notes when a window shows and takes
// the program to its home screen with the demo family's password.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace screenbench {

struct ProcessSamples
{
    std::vector<double> startMs; // exec to the first window after the splash
    // Of that, the time the main thread was ready to run but waited for a
    // processor: what other programs on the machine added.
    std::vector<double> startWaitMs;
    std::vector<double> rssMiB;     // VmRSS at home (the bare one: its window)
    std::vector<double> cpuPercent; // of one core, while idle at home
    std::vector<double> wakeups;    // voluntary context switches a second, all threads
    // The same two per thread, named by its comm ("name#2" for the second
    // thread of that name), one sample a round.
    std::map<std::string, std::vector<double>> threadCpuPercent;
    std::map<std::string, std::vector<double>> threadWakeups;
};

// Prints, for each thread of `program`, the median and p90 of its idle
// wake-ups a second and of its CPU, busiest first.
void printThreads(const char *program, const ProcessSamples &samples);

// The wake-ups the program must have while idle at home: the user watcher's
// step on a plain thread and the controller's broadcast poll on the GUI
// thread. The ticking bare program has the same.
constexpr int kIdleStepMs = 100;
constexpr int kIdlePollMs = 500;

class ProcessBench
{
public:
    // `root`: an empty folder, the programs' platform root. `verbose`: each
    // round's start-ups taken apart on the standard output.
    ProcessBench(const QString &root, int idleSeconds, bool verbose);
    ~ProcessBench();

    bool startService();
    // One round: the program to its home screen, then the bare program and
    // the bare program ticking as the idle program must (see bare/main.cpp);
    // all three idle side by side for the idle time, then ended.
    bool round(ProcessSamples &product, ProcessSamples &bare, ProcessSamples &ticking);

private:
    struct Started;
    bool start(Started &run, const QString &program, const QStringList &arguments,
               const QString &name, bool toHome);

    QString root;
    int idleSeconds;
    bool verbose;
    QProcess service;
};

} // namespace screenbench
