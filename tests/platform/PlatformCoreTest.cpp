/*
 * Checks the conversion of error codes, the mapping between Windows and native paths, the
 * switchable root folder and the sleep hook. The root and the hook outlive a single call, so the
 * tests change them through scoped objects and then check that the earlier behaviour is back. The
 * last error, by contrast, belongs to one thread.
 */
#include "KdPlatform.h"
#include "KdTestSupport.h"

#include <gtest/gtest.h>
#include <thread>

using namespace kdwin;

TEST(PlatformCore, ResultCodeFromWindowsError)
{
    struct Case
    {
        DWORD error;
        // A plain error keeps its low 16 bits and gains the 0x8007 prefix. A value that is already
        // a result code must pass through: converting 0x80004005 again would turn it into
        // 0x80074005.
        uint32_t expected;
    } cases[] = {
        {0, 0x80004005u},           // failed without a reason -> E_FAIL
        {2, 0x80070002u},           // file not found
        {234, 0x800700EAu},         // more data
        {0x12345, 0x80072345u},     // only the low 16 bits are kept
        {0x8007000Eu, 0x8007000Eu}, // already a result code
        {0x80004005u, 0x80004005u},
    };
    for (const auto &c : cases)
        EXPECT_EQ(static_cast<uint32_t>(hresultFromError(c.error)), c.expected) << c.error;
    // Unlike hresultFromError, this keeps 0 as success.
    EXPECT_EQ(HRESULT_FROM_WIN32(0), 0);
    EXPECT_EQ(static_cast<uint32_t>(HRESULT_FROM_WIN32(5)), 0x80070005u);
}

TEST(PlatformCore, LastErrorIsPerThread)
{
    SetLastError(122);
    // Neither 0 nor 5, so the check after the join proves that the other thread started with a
    // last error of 0.
    DWORD seenByOther = 99;
    std::thread other([&] {
        seenByOther = GetLastError();
        SetLastError(5);
    });
    other.join();
    EXPECT_EQ(seenByOther, 0u);
    EXPECT_EQ(GetLastError(), 122u);
    SetLastError(122);
    EXPECT_EQ(static_cast<uint32_t>(hresultFromLastError()), 0x8007007Au);
}

TEST(PlatformCore, WindowsPathsMapOntoTheRoot)
{
    kdtest::ScopedRoot root;
    const QString r = root.path();
    struct Case
    {
        // A drive letter of either case becomes a lower-case folder under the root, and repeated
        // or trailing separators vanish.
        const char *in;
        QString out;
    } cases[] = {
        {"C:\\bloat\\UI.txt", r + "/drive_c/bloat/UI.txt"},
        {"c:/bloat/UI.txt", r + "/drive_c/bloat/UI.txt"},
        {"D:\\a\\\\b\\", r + "/drive_d/a/b"},
        {"C:\\", r + "/drive_c"},
        {"C:\\ProgramData\\Tutelio Sarvolt\\DFPort.dat",
         r + "/drive_c/ProgramData/Tutelio Sarvolt/DFPort.dat"},
        // ".." cannot climb out of the drive, as on Windows
        {"C:\\..\\..\\etc\\passwd", r + "/drive_c/etc/passwd"},
        {"C:\\a\\.\\b\\..\\c", r + "/drive_c/a/c"},
        // native paths keep their place; a Windows-style tail joins them
        {"/usr/bin/env", "/usr/bin/env"},
        {"/opt/tutelio\\KDUninstallerv7.exe", "/opt/tutelio/KDUninstallerv7.exe"},
        {"rel\\file.txt", "rel/file.txt"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nativePath(QString::fromUtf8(c.in)), c.out) << c.in;
    EXPECT_EQ(nativePath(std::u16string(u"C:\\x")), r + "/drive_c/x");
    EXPECT_EQ(windowsPath(r + "/drive_c/bloat/UI.txt"), "C:\\bloat\\UI.txt");
    // A path outside the root has no drive form and comes back unchanged.
    EXPECT_EQ(windowsPath("/usr/bin/env"), "/usr/bin/env");
}

TEST(PlatformCore, ResetChangesRootAndGeneration)
{
    const QString before = platformRoot();
    const int generation = rootGeneration();
    {
        kdtest::ScopedRoot root;
        EXPECT_EQ(platformRoot(), QDir(root.path()).absolutePath());
        // The generation has to grow, by no particular amount.
        EXPECT_GT(rootGeneration(), generation);
    }
    EXPECT_EQ(platformRoot(), before);
}

TEST(PlatformCore, SleepGoesThroughTheHook)
{
    {
        kdtest::SleepRecorder recorder;
        Sleep(500);
        Sleep(10);
        EXPECT_EQ(recorder.sleeps, (std::vector<DWORD>{500, 10}));
    }
    // with the hook removed the real sleep runs
    const auto start = std::chrono::steady_clock::now();
    // Timed with a steady clock, so an adjustment of the system time cannot upset the check.
    Sleep(5);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5));
}
