// The log's queue and writer thread under load from several threads, with
// flushes and a change of file in between. Plain C++ only, so that it also
// builds on its own under ThreadSanitizer (scripts/test-tsan).
#include "KDLogLine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LogWriterThreads, EveryLineOnceAndInOrderAcrossAChangeOfFile)
{
    char folder[] = "/tmp/kd-logwriter-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string first = std::string(folder) + "/first.txt";
    const std::string second = std::string(folder) + "/second.txt";
    const std::string savedPath = KDLogLine::filePath;
    const int savedLevel = KDLogLine::maxLevel;
    KDLogLine::setMaxLevel(5);
    KDLogLine::setFilePath(first);

    constexpr int kThreads = 4;
    constexpr int kLines = 2000;
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &done] {
            for (int i = 0; i < kLines; ++i)
                KDLogLine::trace() << "thread " << t << " line " << i << std::string(" value\n");
            ++done;
        });
    // Flushes and a change of file while the threads log.
    bool switched = false;
    while (done.load() < kThreads) {
        KDLogLine::flush();
        if (!switched && done.load() == 0) {
            KDLogLine::setFilePath(second);
            switched = true;
        }
        std::this_thread::yield();
    }
    for (std::thread &thread : threads)
        thread.join();
    KDLogLine::setFilePath(savedPath);
    KDLogLine::setMaxLevel(savedLevel);

    // Each thread's lines, read first file then second, count up from 0.
    std::map<int, int> next;
    int total = 0;
    for (const std::string &path : {first, second}) {
        std::istringstream lines(readAll(path));
        std::string line;
        while (std::getline(lines, line)) {
            int t = -1;
            int i = -1;
            ASSERT_EQ(std::sscanf(line.c_str() + 24, "[TRACE] thread %d line %d", &t, &i), 2)
                << line;
            ASSERT_EQ(line.substr(line.size() - 9), " value\\n\r") << line;
            EXPECT_EQ(i, next[t]) << "thread " << t;
            next[t] = i + 1;
            ++total;
        }
        std::remove(path.c_str());
    }
    ::rmdir(folder);
    EXPECT_EQ(total, kThreads * kLines);
}

} // namespace
