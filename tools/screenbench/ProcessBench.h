// The whole program as a process of its own: the real executable started
// against the standalone service stand-in, beside the bare Qt widgets
// program (screenbench-bare). Both carry the benchmark's driver plugin (see
// driver/ScreenbenchDriver.cpp), which notes when a window shows and takes
// the program to its home screen with the demo family's password.
#pragma once

#include <QProcess>
#include <QString>

#include <memory>
#include <vector>

namespace screenbench {

struct ProcessSamples
{
    std::vector<double> startMs;    // exec to the first window after the splash
    std::vector<double> rssMiB;     // VmRSS at home (the bare one: its window)
    std::vector<double> cpuPercent; // of one core, while idle at home
    std::vector<double> wakeups;    // voluntary context switches a second, all threads
};

class ProcessBench
{
public:
    // `root`: an empty folder, the programs' platform root.
    ProcessBench(const QString &root, int idleSeconds);
    ~ProcessBench();

    bool startService();
    // One round: the program to its home screen, then the bare program; both
    // idle side by side for the idle time, then ended.
    bool round(ProcessSamples &product, ProcessSamples &bare);

private:
    struct Started;
    bool start(Started &run, const QString &program, bool toHome);

    QString root;
    int idleSeconds;
    QProcess service;
};

} // namespace screenbench
