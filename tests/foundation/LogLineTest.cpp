#include "KDLogLine.h"
#include "KDWinError.h"
#include "KdTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Each test logs into its own root; the level and path are restored after.
class LogLineTest : public ::testing::Test
{
protected:
    QStringList lines() const { return log.lines(); }
    // The line without its 24-character date and time prefix.
    static QString body(const QString &line) { return line.mid(24); }

    kdtest::ScopedRoot root;
    kdtest::LogCapture log;
    const QString file = log.path();
};

TEST_F(LogLineTest, LevelGateAndTags)
{
    KDLogLine::setMaxLevel(3);
    KDLogLine::trace() << "trace";
    KDLogLine::debug() << "debug";
    EXPECT_FALSE(QFileInfo::exists(file)) << "a gated line must not even create the file";
    EXPECT_FALSE(KDLogLine::trace().isEnabled());

    KDLogLine::info() << "info";
    KDLogLine::warn() << "warn";
    KDLogLine::fatal() << "fatal";
    KDLogLine(0) << "zero";
    KDLogLine(-7) << "negative";
    KDLogLine::setMaxLevel(9);
    KDLogLine(6) << "six";

    EXPECT_EQ(lines().size(), 6);
    const QStringList expected = {"[ INFO] info", "[ WARN] warn",  "[FATAL] fatal",
                                  "     zero",    "     negative", "     six"};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(body(lines().value(i)), expected[i]);
}

TEST_F(LogLineTest, ItemsAreWrittenInOrder)
{
    const char16_t broken[] = {u'a', 0xD800, u'b', 0};
    KDLogLine::trace() << "KDSocket::connect"
                       << " IN" << std::string(" s") << true << false
                       << static_cast<unsigned short>(65535) << -12 << 4294967295u << -5L
                       << 18446744073709551615UL << static_cast<long long>(-9000000000LL) << 7ULL;
    KDLogLine::trace() << u"é" << std::u16string(u"\U0001F600") << broken << "|end";
    KDLogLine::fatal() << std::system_error(5, std::generic_category(), "x").code().value();
    KDLogLine::fatal() << KD::WinError("WTSEnumerateSessionsW failed", 5);
    KDLogLine::trace() << static_cast<const char *>(nullptr) << "after null";

    const QStringList l = lines();
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(body(l[0]), "[TRACE] KDSocket::connect IN struefalse65535-124294967295-5"
                          "18446744073709551615-90000000007");
    EXPECT_EQ(body(l[1]), QString::fromUtf8("[TRACE] é\xF0\x9F\x98\x80"
                                            "a\xEF\xBF\xBD"
                                            "b|end"));
    EXPECT_EQ(body(l[2]), "[FATAL] 5");
    EXPECT_EQ(body(l[3]), "[FATAL] WTSEnumerateSessionsW failed - 5");
    EXPECT_EQ(body(l[4]), "[TRACE] after null");
}

TEST_F(LogLineTest, RestartsAtTwoMebibytes)
{
    struct Case
    {
        qint64 size;
        bool restarted;
    } cases[] = {{2097151, false}, {2097152, true}, {3000000, true}};
    for (const auto &c : cases) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(f.resize(c.size));
        f.close();
        KDLogLine::info() << "next";
        KDLogLine::flush();
        const qint64 lineSize = 24 + 8 + 4 + 2;
        EXPECT_EQ(QFileInfo(file).size(), c.restarted ? lineSize : c.size + lineSize) << c.size;
    }

    // Within one batch the rule holds line by line: two lines still fit
    // below the limit, the third finds it reached and starts the file anew.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(f.resize(2097100));
    f.close();
    for (int i = 0; i < 10; ++i)
        KDLogLine::info() << "l" << std::to_string(i);
    const QStringList l = lines();
    ASSERT_EQ(l.size(), 8);
    EXPECT_EQ(body(l.first()), "[ INFO] l2");
    EXPECT_EQ(body(l.last()), "[ INFO] l9");
}

// The file stays open between batches; a file moved or removed meanwhile is
// left alone and the next batch starts a new one at the log's path.
TEST_F(LogLineTest, MovedOrRemovedFileIsReplaced)
{
    auto openAsLog = [this] {
        const QString target = QFileInfo(file).canonicalFilePath();
        for (const QFileInfo &fd :
             QDir("/proc/self/fd")
                 .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            if (!target.isEmpty() && fd.symLinkTarget() == target)
                return true;
        return false;
    };
    KDLogLine::info() << "first";
    KDLogLine::flush();
    EXPECT_TRUE(openAsLog()) << "the file stays open after a line";

    ASSERT_TRUE(QFile::rename(file, file + ".old"));
    KDLogLine::info() << "after move";
    KDLogLine::flush();
    ASSERT_TRUE(QFile::remove(file));
    KDLogLine::info() << "after removal";
    KDLogLine::info() << "next";

    const QString old = QString::fromUtf8(kdtest::readFile(file + ".old"));
    EXPECT_EQ(old.count("\r\n"), 1);
    EXPECT_TRUE(old.endsWith("[ INFO] first\r\n"));
    ASSERT_EQ(lines().size(), 2);
    EXPECT_EQ(body(lines()[0]), "[ INFO] after removal");
    EXPECT_EQ(body(lines()[1]), "[ INFO] next");
}

// Lines written from several threads at once each arrive whole.
TEST_F(LogLineTest, LinesFromSeveralThreadsStayWhole)
{
    constexpr int kThreads = 4;
    constexpr int kLines = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                KDLogLine::debug()
                    << "thread " << t << " line " << i << " " << std::string(100, char('a' + t));
        });
    for (std::thread &thread : threads)
        thread.join();
    const QStringList l = lines();
    ASSERT_EQ(l.size(), kThreads * kLines);
    QSet<QString> seen;
    for (const QString &line : l) {
        const QRegularExpressionMatch m
            = QRegularExpression("^\\[DEBUG\\] thread (\\d) line (\\d+) ([a-d])\\3{99}$")
                  .match(body(line));
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        EXPECT_EQ(m.captured(3)[0].unicode() - 'a', m.captured(1).toInt());
        seen.insert(m.captured(1) + "/" + m.captured(2));
    }
    EXPECT_EQ(seen.size(), kThreads * kLines);
}

// Values are escaped: a name holding CR LF and a forged date stays on its
// line, and so do the other control characters. The program's own wording
// (a narrow literal) is written as it stands.
TEST_F(LogLineTest, ControlCharactersInValuesAreEscaped)
{
    const std::u16string forged = u"Tom\r\n17/12/2026 10:00:00.000 [ INFO] Successfully log into 1";
    KDLogLine::info() << "Successfully log into 5. " << forged;
    KDLogLine::info() << std::string("a\tb\x1b[31mc\x7f\x01") << u"x\u0085y\u2028z";
    KDLogLine::info() << std::u16string(u"caf\u00e9 \\ ok");
    KDLogLine::debug() << "CategoryID\t\tisAllow";

    const QStringList l = lines();
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(body(l[0]), "[ INFO] Successfully log into 5. Tom\\r\\n17/12/2026 10:00:00.000 "
                          "[ INFO] Successfully log into 1");
    EXPECT_EQ(body(l[1]), QString::fromUtf8("[ INFO] a\\tb\\x1b[31mc\\x7f\\x01x\\u0085y\\u2028z"));
    EXPECT_EQ(body(l[2]), QString::fromUtf8("[ INFO] caf\u00e9 \\ ok"));
    EXPECT_EQ(body(l[3]), "[DEBUG] CategoryID\t\tisAllow");
}

// Look-alike line breaks, text that reorders what follows it and bytes that
// are no UTF-8 are escaped too, in narrow and wide values alike; ordinary
// text outside ASCII stays as it is.
TEST_F(LogLineTest, LookAlikeBreaksOverridesAndInvalidBytesAreEscaped)
{
    struct Case
    {
        const char *what;
        std::string value;
        const char *written; // the line's text after "[ INFO] "
    };
    const Case cases[] = {
        {"line separator", "a\u2028b", "a\\u2028b"},
        {"paragraph separator", "a\u2029b", "a\\u2029b"},
        {"embeddings and overrides", "\u202a\u202b\u202c\u202d\u202e",
         "\\u202a\\u202b\\u202c\\u202d\\u202e"},
        {"isolates", "\u2066\u2067\u2068\u2069", "\\u2066\\u2067\\u2068\\u2069"},
        {"first and last C1 control", "\u0080|\u0085|\u009f", "\\u0080|\\u0085|\\u009f"},
        {"a lone 0x85 byte",
         "a\x85"
         "b",
         "a\\x85b"},
        {"a stray continuation and a cut sequence", "\xbf\xe2\x80", "\\xbf\\xe2\\x80"},
        {"a cut sequence before ASCII",
         "\xe2\x80"
         "A",
         "\\xe2\\x80A"},
        {"an overlong line feed", "\xc0\x8a", "\\xc0\\x8a"},
        {"an overlong slash in three bytes", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
        {"a surrogate in UTF-8", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"a lead of five bytes", "\xf8\x88", "\\xf8\\x88"},
        {"a replacement character stays", "a\ufffdb", "a\ufffdb"},
        {"neighbours stay", "\u2027\u202f\u2065\u206a\u00a0", "\u2027\u202f\u2065\u206a\u00a0"},
        {"French and emoji stay", "\u00c9l\u00e8ve \u00e0 No\u00ebl \U0001F600",
         "\u00c9l\u00e8ve \u00e0 No\u00ebl \U0001F600"},
    };
    for (const Case &c : cases)
        KDLogLine::info() << c.value;
    KDLogLine::info() << std::u16string(u"x\u2028y\u202ez\x85\U0001F600");

    const QStringList l = lines();
    ASSERT_EQ(l.size(), int(std::size(cases)) + 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(body(l[int(i)]), "[ INFO] " + QString::fromUtf8(cases[i].written))
            << cases[i].what;
    EXPECT_EQ(body(l.last()), QString::fromUtf8("[ INFO] x\\u2028y\\u202ez\\u0085\U0001F600"));
}

// Lines reach the file in batches, yet every line, in order: a FATAL line
// is in the file when its statement ends, the lines queued for a path go
// there when the path changes, and the rest arrive without a flush.
TEST_F(LogLineTest, BatchesKeepEveryLineInOrder)
{
    KDLogLine::info() << "queued";
    KDLogLine::fatal() << "fatal";
    {
        QFile f(file); // read without a flush
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> written = f.readAll().split('\n');
        ASSERT_EQ(written.size(), 3);
        EXPECT_TRUE(written[0].endsWith("[ INFO] queued\r"));
        EXPECT_TRUE(written[1].endsWith("[FATAL] fatal\r"));
    }

    const QString other = root.path() + "/drive_c/bloat/other.txt";
    KDLogLine::info() << "before the change";
    KDLogLine::setFilePath("C:\\bloat\\other.txt");
    KDLogLine::info() << "after the change";
    EXPECT_TRUE(lines().last().endsWith("before the change"));
    EXPECT_TRUE(kdtest::readFile(other).endsWith("[ INFO] after the change\r\n"));
    KDLogLine::setFilePath("C:\\bloat\\UI.txt");

    // The writer thread alone, no reader flushing.
    for (int i = 0; i < 1000; ++i)
        KDLogLine::trace() << "line " << i;
    QByteArray text;
    for (int waited = 0; waited < 5000; waited += 10) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            text = f.readAll();
        if (text.endsWith("line 999\r\n"))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const QList<QByteArray> written = text.split('\n');
    int next = 0;
    for (const QByteArray &line : written)
        if (line.contains("[TRACE] line ")) {
            EXPECT_TRUE(line.endsWith("line " + QByteArray::number(next) + "\r"))
                << line.constData();
            ++next;
        }
    EXPECT_EQ(next, 1000);
}

// A child forked while lines are queued writes its own lines at once and
// never the parent's queued ones a second time.
TEST_F(LogLineTest, ForkedChildWritesItsOwnLinesOnly)
{
    KDLogLine::info() << "parent before fork";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        KDLogLine::info() << "child";
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    KDLogLine::info() << "parent after fork";
    const QStringList l = lines();
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l.filter("parent before fork").size(), 1);
    EXPECT_EQ(l.filter("[ INFO] child").size(), 1);
    EXPECT_TRUE(body(l.last()) == "[ INFO] parent after fork");
}

TEST_F(LogLineTest, MissingFolderDropsLinesSilently)
{
    KDLogLine::setFilePath("C:\\no\\such\\folder\\UI.txt");
    KDLogLine::fatal() << "lost";
    EXPECT_FALSE(QFileInfo::exists(root.path() + "/drive_c/no"));
}

TEST(LogLinePrefix, DateTimeAndMillisecondsOfOneSecond)
{
    qputenv("TZ", "UTC");
    tzset();
    using namespace std::chrono;
    struct Case
    {
        int64_t epochMs;
        const char *expected;
    } cases[] = {
        {1709629622045, "05/03/2024 09:07:02.045 [TRACE] "},
        {1700053199750, "15/11/2023 12:59:59.750 [TRACE] "},
        {1704067199999, "31/12/2023 23:59:59.999 [TRACE] "}, // last instant of a year
        {1704067200000, "01/01/2024 00:00:00.000 [TRACE] "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KDLogLine::prefix(system_clock::time_point(milliseconds(c.epochMs)), 5),
                  c.expected);
    EXPECT_EQ(
        KDLogLine::prefix(system_clock::time_point(milliseconds(1704067200000)), 1).substr(24),
        "[FATAL] ");
    qunsetenv("TZ");
    tzset();
}

} // namespace
