#include "KDLogLine.h"

#include "KDTextConversion.h"
#include "KdPlatform.h"
#include "KdUtf8.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

int KDLogLine::maxLevel = 5;
// Never destroyed, so a line written while the program's statics end still
// goes to the log file.
std::string &KDLogLine::filePath = *new std::string("C:\\bloat\\filter.txt");

namespace {
constexpr off_t kRestartSize = 0x200000; // 2 MiB
// How long the writer lets lines gather once the first of a batch came.
constexpr auto kBatchDelay = std::chrono::milliseconds(10);
constexpr size_t kMaxPending = 0x100000; // 1 MiB of queued lines

const char *tagFor(int level)
{
    switch (level) {
    case 1:
        return "[FATAL] ";
    case 2:
        return "[ WARN] ";
    case 3:
        return "[ INFO] ";
    case 4:
        return "[DEBUG] ";
    case 5:
        return "[TRACE] ";
    default:
        return "     ";
    }
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The file a run of queued lines goes to: the log's path and the platform
// root in force when they were logged.
struct Target
{
    std::string windowsPath;
    int rootGeneration = -1;
    std::string nativePath;
};

// The queue of lines and the open file. Never destroyed, like the path, so
// lines written while statics end, or by threads that outlive main(), still
// arrive. Lock order: writeMutex before queueMutex.
class LogQueue
{
public:
    LogQueue()
    {
        // Lines still queued when the process ends are written by this
        // handler; lines that come later are written at once.
        std::atexit([] { instance().goDirect(); });
        pthread_atfork([] { instance().beforeFork(); }, [] { instance().afterForkInParent(); },
                       [] { instance().afterForkInChild(); });
    }

    static LogQueue &instance()
    {
        static LogQueue *queue = new LogQueue();
        return *queue;
    }

    // Queues one whole line (with its CR LF); a FATAL line, and any line once
    // the process is ending, is in the file when this returns.
    void add(const std::string &line, bool writeNow)
    {
        std::unique_lock<std::mutex> lock(queueMutex);
        // Lines already queued for another file go there before this one is
        // queued for the new file.
        while (!targetIsCurrent()) {
            if (pending.empty()) {
                target.windowsPath = KDLogLine::filePath;
                target.rootGeneration = kdwin::rootGeneration();
                target.nativePath = kdwin::nativePathUtf8(target.windowsPath);
                break;
            }
            lock.unlock();
            flush();
            lock.lock();
        }
        const bool wasEmpty = pending.empty();
        pending += line;
        lineEnds.push_back(pending.size());
        // A queue the writer cannot keep up with is written by the threads
        // that fill it, so it never grows without bound.
        if (writeNow || direct || pending.size() >= kMaxPending) {
            lock.unlock();
            flush();
            return;
        }
        if (!writerStarted) {
            writerStarted = true;
            try {
                std::thread([this] { runWriter(); }).detach();
            } catch (const std::system_error &) {
                // No thread to be had: every line is written at once.
                direct = true;
                lock.unlock();
                flush();
            }
        } else if (wasEmpty && writerWaiting) {
            wake.notify_one();
        }
    }

    void flush()
    {
        std::lock_guard<std::mutex> lock(writeMutex);
        writePending();
    }

    // Takes the queue lock so the path never changes under a line being queued.
    void setFilePath(const std::string &path)
    {
        flush();
        std::lock_guard<std::mutex> lock(queueMutex);
        KDLogLine::filePath = path;
    }

private:
    // Callers hold queueMutex.
    bool targetIsCurrent() const
    {
        return target.rootGeneration == kdwin::rootGeneration()
               && target.windowsPath == KDLogLine::filePath;
    }

    void runWriter()
    {
        std::unique_lock<std::mutex> lock(queueMutex);
        for (;;) {
            while (pending.empty()) {
                writerWaiting = true;
                wake.wait(lock);
                writerWaiting = false;
            }
            lock.unlock();
            std::this_thread::sleep_for(kBatchDelay);
            flush();
            lock.lock();
        }
    }

    // Caller holds writeMutex. Takes the queued lines and writes them with
    // as few writes as the 2 MiB rule allows.
    void writePending()
    {
        Target to;
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            if (pending.empty())
                return;
            batch.swap(pending);
            batchEnds.swap(lineEnds);
            to = target;
        }
        off_t size = 0;
        const int fd = fileAt(to.nativePath, &size);
        if (fd >= 0) {
            size_t chunkStart = 0;
            size_t lineStart = 0;
            bool ok = true;
            for (const size_t lineEnd : batchEnds) {
                if (size >= kRestartSize) {
                    ok = writeAll(fd, batch.data() + chunkStart, lineStart - chunkStart);
                    if (ok && ::ftruncate(fd, 0) != 0)
                        ok = false;
                    if (!ok)
                        break;
                    chunkStart = lineStart;
                    size = 0;
                }
                size += static_cast<off_t>(lineEnd - lineStart);
                lineStart = lineEnd;
            }
            if (ok)
                ok = writeAll(fd, batch.data() + chunkStart, batch.size() - chunkStart);
            if (!ok)
                closeFile(); // an unwritable log must never stop the program
        }
        batch.clear();
        batchEnds.clear();
    }

    // Caller holds writeMutex. The descriptor of the file now at the path,
    // with its size; -1 when it cannot be opened. A file moved or removed
    // since the last batch is let go of, so the lines go to the path, as when
    // it was opened anew. One stat() per batch, never one per line.
    int fileAt(const std::string &nativePath, off_t *size)
    {
        if (nativePath != openPath) {
            closeFile();
            openPath = nativePath;
        }
        struct stat st;
        const bool exists = ::stat(openPath.c_str(), &st) == 0;
        if (fd >= 0 && (!exists || st.st_dev != device || st.st_ino != inode))
            closeFile();
        if (fd < 0) {
            fd = ::open(openPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0 || ::fstat(fd, &st) != 0) {
                closeFile();
                return -1;
            }
            device = st.st_dev;
            inode = st.st_ino;
        }
        *size = st.st_size;
        return fd;
    }

    void closeFile()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    void goDirect()
    {
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            direct = true;
        }
        flush();
    }

    // A fork in another thread must not leave the child with a lock that no
    // thread of the child will ever release.
    void beforeFork()
    {
        writeMutex.lock();
        queueMutex.lock();
    }
    void afterForkInParent()
    {
        queueMutex.unlock();
        writeMutex.unlock();
    }
    // The child has no writer thread, and its copy of the queue is the
    // parent's to write: it writes its own lines at once.
    void afterForkInChild()
    {
        pending.clear();
        lineEnds.clear();
        direct = true;
        writerStarted = true;
        writerWaiting = false;
        queueMutex.unlock();
        writeMutex.unlock();
    }

    std::mutex writeMutex; // the file, and the batch being written
    std::mutex queueMutex; // everything below up to the file's state
    std::condition_variable wake;
    std::string pending;          // whole lines, in the order they were logged
    std::vector<size_t> lineEnds; // where each pending line ends
    Target target;                // where the pending lines go
    bool writerStarted = false;
    bool writerWaiting = false;
    bool direct = false; // the process is ending, or is a forked child

    // Under writeMutex.
    std::string batch;
    std::vector<size_t> batchEnds;
    std::string openPath;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
};

// The date and time text of the last second a line of this thread was
// opened in: formatting it is the costly part of a prefix.
struct SecondText
{
    int64_t second = INT64_MIN;
    char text[48] = {};
    int length = 0;
};
thread_local SecondText secondText;

// The length of the well-formed UTF-8 sequence at data[i] (2 to 4) and its
// code point; 0 when the bytes there are no such sequence.
size_t utf8Sequence(const char *data, size_t size, size_t i, uint32_t *code)
{
    size_t next = i;
    bool wellFormed = false;
    const char32_t value = kdwin::utf8::decode(reinterpret_cast<const unsigned char *>(data), size,
                                               next, &wellFormed);
    if (!wellFormed)
        return 0;
    *code = value;
    return next - i;
}

// Code points that a reader of the log could take for a line break, or that
// reorder the text shown after them: C1 controls (U+0085 is a line break),
// the line and paragraph separators, and the bidirectional embeddings,
// overrides and isolates.
bool escapedCodePoint(uint32_t code)
{
    return (code >= 0x80 && code <= 0x9F) || (code >= 0x2028 && code <= 0x202E)
           || (code >= 0x2066 && code <= 0x2069);
}

// Appends a value with its control characters escaped: the usual ones by
// their C names, other ASCII controls and bytes that are no well-formed
// UTF-8 as "\xhh", and the code points above as "\uhhhh". Any other text
// is written as it stands.
void appendEscaped(std::string &out, const char *data, size_t size)
{
    static const char hex[] = "0123456789abcdef";
    size_t plain = 0;
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c >= 0x20 && c < 0x7F)
            continue;
        uint32_t code = 0;
        size_t length = 0;
        if (c >= 0x80) {
            length = utf8Sequence(data, size, i, &code);
            if (length != 0 && !escapedCodePoint(code)) {
                i += length - 1;
                continue;
            }
        }
        out.append(data + plain, i - plain);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (length != 0) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(code >> shift) & 15];
            i += length - 1;
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        plain = i + 1;
    }
    out.append(data + plain, size - plain);
}
} // namespace

KDLogLine::KDLogLine(int level) : level(level), enabled(level <= maxLevel)
{
    if (enabled)
        text = prefix(std::chrono::system_clock::now(), level);
}

KDLogLine::~KDLogLine()
{
    if (!enabled)
        return;
    text += "\r\n";
    LogQueue::instance().add(text, level == 1);
}

void KDLogLine::flush()
{
    LogQueue::instance().flush();
}

void KDLogLine::setMaxLevel(int level)
{
    maxLevel = level;
}

void KDLogLine::setFilePath(const std::string &path)
{
    LogQueue::instance().setFilePath(path);
}

std::string KDLogLine::prefix(std::chrono::system_clock::time_point when, int level)
{
    using namespace std::chrono;
    // 100-ns ticks since 1970, then whole seconds and the milliseconds of that second.
    const int64_t ticks = duration_cast<microseconds>(when.time_since_epoch()).count() * 10;
    int64_t seconds = ticks / 10000000;
    int64_t millis = ticks / 10000 - seconds * 1000;
    if (millis < 0) { // instants before 1970 round toward the earlier second
        seconds -= 1;
        millis += 1000;
    }
    SecondText &cached = secondText;
    if (cached.second != seconds) {
        const time_t t = static_cast<time_t>(seconds);
        struct tm local = {};
        localtime_r(&t, &local);
        cached.length = std::snprintf(
            cached.text, sizeof cached.text, "%02d/%02d/%d %02d:%02d:%02d.", local.tm_mday,
            local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
        if (cached.length < 0 || cached.length >= int(sizeof cached.text))
            cached.length = 0;
        cached.second = seconds;
    }
    std::string result;
    result.reserve(128);
    result.append(cached.text, size_t(cached.length));
    const int ms = static_cast<int>(millis);
    result += char('0' + ms / 100);
    result += char('0' + ms / 10 % 10);
    result += char('0' + ms % 10);
    result += ' ';
    result += tagFor(level);
    return result;
}

KDLogLine &KDLogLine::operator<<(const char *item)
{
    if (enabled && item)
        text += item;
    return *this;
}

void KDLogLine::appendValue(const char *data, size_t size)
{
    appendEscaped(text, data, size);
}

KDLogLine &KDLogLine::operator<<(const std::string &item)
{
    if (enabled)
        appendValue(item.data(), item.size());
    return *this;
}

KDLogLine &KDLogLine::operator<<(const char16_t *item)
{
    if (enabled && item) {
        const std::string utf8 = KD::WinHelper::toUtf8(item);
        appendValue(utf8.data(), utf8.size());
    }
    return *this;
}

KDLogLine &KDLogLine::operator<<(const std::u16string &item)
{
    if (enabled) {
        const std::string utf8 = KD::WinHelper::toUtf8(item);
        appendValue(utf8.data(), utf8.size());
    }
    return *this;
}

KDLogLine &KDLogLine::operator<<(bool value)
{
    if (enabled)
        text += value ? "true" : "false";
    return *this;
}

KDLogLine &KDLogLine::operator<<(unsigned short value)
{
    return *this << static_cast<unsigned long long>(value);
}
KDLogLine &KDLogLine::operator<<(int value)
{
    return *this << static_cast<long long>(value);
}
KDLogLine &KDLogLine::operator<<(unsigned int value)
{
    return *this << static_cast<unsigned long long>(value);
}
KDLogLine &KDLogLine::operator<<(long value)
{
    return *this << static_cast<long long>(value);
}
KDLogLine &KDLogLine::operator<<(unsigned long value)
{
    return *this << static_cast<unsigned long long>(value);
}

KDLogLine &KDLogLine::operator<<(long long value)
{
    if (enabled)
        text += std::to_string(value);
    return *this;
}

KDLogLine &KDLogLine::operator<<(unsigned long long value)
{
    if (enabled)
        text += std::to_string(value);
    return *this;
}

KDLogLine &KDLogLine::operator<<(const std::system_error &error)
{
    if (enabled)
        text += std::string(error.what()) + " - " + std::to_string(error.code().value());
    return *this;
}
