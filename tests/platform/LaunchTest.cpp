/*
 * Checks how Windows command lines, paths and start calls become programs run on Linux. Under a
 * temporary root, C: paths lead into its drive_c folder. Some tests start real copies of /bin/true
 * or small scripts; others hold a LaunchRecorder, which notes a start and answers with a chosen
 * error instead of running anything. The scope of the recorder therefore decides which starts are
 * real. Process handles belong to the caller, and open handle counts show whether they were all
 * given back.
 */
#include "KdLaunch.h"
#include "KdProcess.h"
#include "KdTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kdwin;

namespace {

// Creates the missing folders on the way to the file, then writes it and, if asked, makes it
// executable for its owner.
void writeFile(const QString &path, const QByteArray &content, bool executable)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Linux refuses to run a program file that is still open for writing, so it is closed before
    // any start.
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

// The link names the running test program, which gives an answer independent of the function under
// test.
QString ownExe()
{
    return QFileInfo("/proc/self/exe").symLinkTarget();
}

} // namespace

TEST(Launch, CommandLineSplitting)
{
    // Backslashes are special only before a quote: a\\b keeps both, \" is a plain quote, and two
    // before a closing quote leave one. A doubled quote inside quotes gives one quote. Shell
    // characters are ordinary text, as no shell reads the line.
    struct Case
    {
        QString line;
        // When set, the first item is a program path, in which a backslash never escapes anything.
        bool withProgram;
        QStringList items;
    } cases[] = {
        {" -s", false, {"-s"}},
        {"", false, {}},
        {"a  b\tc", false, {"a", "b", "c"}},
        {R"("two words" x)", false, {"two words", "x"}},
        {R"(a\\b \"q\" "c:\dir\\" e)", false, {R"(a\\b)", R"("q")", R"(c:\dir\)", "e"}},
        {R"("say ""hi""")", false, {R"(say "hi")"}},
        {R"(x"y z"w)", false, {"xy zw"}},
        {R"(; rm -rf / && echo $HOME `id`)",
         false,
         {";", "rm", "-rf", "/", "&&", "echo", "$HOME", "`id`"}},
        {R"("C:\Program Files\a.exe" /x "y z")", true, {R"(C:\Program Files\a.exe)", "/x", "y z"}},
        {R"(C:\dir\a.exe\ b)", true, {R"(C:\dir\a.exe\)", "b"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(detail::splitCommandLine(c.line, c.withProgram), c.items) << c.line.toStdString();
}

TEST(Launch, ShellExecuteChecksTheFile)
{
    kdtest::ScopedRoot root;
    const QString folder = root.path() + "/drive_c/Apps";
    // Executable, but not in a format the system can run.
    writeFile(folder + "/text.exe", "just text", true);
    // The reverse case: the right first bytes without the permission to run. The literal is split
    // because E is a hex digit and would be taken into the \x7f escape.
    writeFile(folder + "/plain.exe",
              "\x7f"
              "ELF",
              false);
    QDir().mkpath(folder + "/folder.exe");
    QFile::copy("/bin/true", folder + "/ok.exe");
    // Kept in a variable because the table stores only a pointer to its characters.
    const std::u16string nativeOk = (folder + "/ok.exe").toStdU16String();

    // Verbs match in either case, and a null verb opens. A missing file is told apart from one
    // that is there but cannot be run, which gives 11.
    struct Case
    {
        const char16_t *verb;
        const char16_t *file;
        INT_PTR result; // 0: started
    } cases[] = {
        {u"RUNAS", u"C:\\Apps\\missing.exe", SE_ERR_FNF},
        {u"open", u"C:\\Nowhere\\missing.exe", SE_ERR_FNF},
        {nullptr, u"", SE_ERR_FNF},
        {u"runas", u"C:\\Apps\\text.exe", 11},
        {u"runas", u"C:\\Apps\\plain.exe", 11},
        {u"open", u"C:\\Apps\\folder.exe", 11},
        {u"print", u"C:\\Apps\\ok.exe", SE_ERR_NOASSOC},
        {u"open", u"C:\\Apps\\ok.exe", 0},
        {u"RUNAS", u"C:\\Apps\\ok.exe", 0}, // no helper named: started directly
        {nullptr, nativeOk.c_str(), 0},
    };
    for (const Case &c : cases) {
        const INT_PTR result
            = ShellExecuteW(nullptr, c.verb, c.file, u" -s", nullptr, SW_SHOWNORMAL);
        // The returned number is no real handle: above 32 means started, anything else is an error
        // code.
        if (c.result == 0)
            EXPECT_GT(result, 32) << QString::fromUtf16(c.file).toStdString();
        else
            EXPECT_EQ(result, c.result) << QString::fromUtf16(c.file).toStdString();
    }
}

// Nothing is created under the root here; the recorder accepts the start although setup.exe does
// not exist.
TEST(Launch, RecorderSeesArgumentListsAndTheElevationHelper)
{
    kdtest::ScopedRoot root;
    kdwin::testing::LaunchRecorder recorder;
    EXPECT_GT(ShellExecuteW(nullptr, u"runas", u"C:\\Setup\\setup.exe", u" -s \"a b\"",
                            u"C:\\Setup", SW_SHOWNORMAL),
              32);
    {
        // The inner scope closes the file, so the setting is on disk before the next start reads
        // it.
        QFile config(root.path() + "/system.json");
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(R"({"elevationHelper": "/usr/bin/pkexec"})");
    }
    EXPECT_GT(ShellExecuteW(nullptr, u"RUNAS", u"C:\\Setup\\setup.exe", u"-s", nullptr, 1), 32);
    EXPECT_GT(ShellExecuteW(nullptr, u"open", u"C:\\Setup\\setup.exe", nullptr, nullptr, 1), 32);

    ASSERT_EQ(recorder.requests.size(), 3u);
    const QString setup = root.path() + "/drive_c/Setup/setup.exe";
    const auto &direct = recorder.requests[0];
    EXPECT_EQ(direct.api, u"ShellExecuteW");
    EXPECT_EQ(direct.verb, u"runas");
    // The request keeps the path as the caller gave it, next to the native path it led to.
    EXPECT_EQ(direct.file, u"C:\\Setup\\setup.exe");
    EXPECT_EQ(direct.program, setup);
    EXPECT_EQ(direct.arguments, QStringList({"-s", "a b"}));
    EXPECT_EQ(direct.workingDirectory, root.path() + "/drive_c/Setup");
    EXPECT_FALSE(direct.elevated);
    const auto &elevated = recorder.requests[1];
    EXPECT_EQ(elevated.program, "/usr/bin/pkexec");
    // The helper becomes the program, and the real program moves to the front of its arguments.
    EXPECT_EQ(elevated.arguments, QStringList({setup, "-s"}));
    EXPECT_TRUE(elevated.elevated);
    EXPECT_FALSE(recorder.requests[2].elevated) << "only runas elevates";

    // The answer stands in for the outcome of a start. Error codes up to 32 come back as the
    // result itself: 11 here, 5 for the refused access below.
    recorder.answer = ERROR_BAD_FORMAT;
    EXPECT_EQ(ShellExecuteW(nullptr, u"RUNAS", u"C:\\x.exe", nullptr, nullptr, 1), 11);
    recorder.answer = ERROR_ACCESS_DENIED;
    EXPECT_EQ(ShellExecuteW(nullptr, u"RUNAS", u"C:\\x.exe", nullptr, nullptr, 1), 5);
}

TEST(Launch, ShellExecuteExHandsBackTheProcess)
{
    kdtest::ScopedRoot root;
    kdwin::testing::LaunchRecorder recorder;
    const std::size_t handlesBefore = kdwin::testing::openHandleCount();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // Asks for the process handle, which the caller then has to close.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = u"runas";
    info.lpFile = u"C:\\Setup\\setup.exe";
    info.lpParameters = u" -s";
    info.nShow = SW_SHOWNORMAL;
    ASSERT_TRUE(ShellExecuteExW(&info));
    EXPECT_GT(info.hInstApp, 32);
    ASSERT_NE(info.hProcess, nullptr);
    EXPECT_TRUE(CloseHandle(info.hProcess));
    EXPECT_EQ(recorder.requests.at(0).api, u"ShellExecuteExW");
    EXPECT_EQ(recorder.requests.at(0).arguments, QStringList({"-s"}));

    // The structure is used again with its old handle value still inside, so the null check below
    // proves that a failed start clears it.
    recorder.answer = ERROR_FILE_NOT_FOUND;
    EXPECT_FALSE(ShellExecuteExW(&info));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(info.hInstApp, SE_ERR_FNF);
    EXPECT_EQ(info.hProcess, nullptr);
    EXPECT_EQ(kdwin::testing::openHandleCount(), handlesBefore);

    // A wrong structure size is refused.
    info.cbSize = 12;
    EXPECT_FALSE(ShellExecuteExW(&info));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Launch, CreateProcess)
{
    kdtest::ScopedRoot root;
    const std::size_t handlesBefore = kdwin::testing::openHandleCount();
    {
        kdwin::testing::LaunchRecorder recorder;
        // CreateProcessW takes a writable command line, so the text lives in a string and not in a
        // literal.
        std::u16string line = u"\"C:\\Windows\\System32\\cmd.exe\" /C \"start x\"";
        PROCESS_INFORMATION pi{};
        STARTUPINFOW si{};
        si.cb = sizeof si;
        ASSERT_TRUE(CreateProcessW(u"C:\\Windows\\System32\\cmd.exe", line.data(), nullptr, nullptr,
                                   FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi));
        EXPECT_TRUE(CloseHandle(pi.hProcess));
        EXPECT_TRUE(CloseHandle(pi.hThread));
        ASSERT_EQ(recorder.requests.size(), 1u);
        EXPECT_EQ(recorder.requests[0].program, root.path() + "/drive_c/Windows/System32/cmd.exe");
        // The first item of the line is the program's own name and is not passed on as an
        // argument.
        EXPECT_EQ(recorder.requests[0].arguments, QStringList({"/C", "start x"}));

        recorder.answer = ERROR_BAD_EXE_FORMAT;
        std::u16string bare = u"C:\\tool.exe --flag";
        // Without an application name the program is taken from the start of the line, up to the
        // first blank.
        EXPECT_FALSE(CreateProcessW(nullptr, bare.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    nullptr, &si, &pi));
        EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
        EXPECT_EQ(recorder.requests[1].program, root.path() + "/drive_c/tool.exe");
        EXPECT_EQ(recorder.requests[1].arguments, QStringList({"--flag"}));
    }

    // Real starts.
    const QString folder = root.path() + "/drive_c/Tools";
    QDir().mkpath(folder);
    QFile::copy("/bin/true", folder + "/ok.exe");
    writeFile(folder + "/text.exe", "text", true);
    struct Case
    {
        const char16_t *application;
        DWORD error;
    } cases[] = {
        {u"C:\\Tools\\ok.exe", 0},
        {u"C:\\Tools\\missing.exe", ERROR_FILE_NOT_FOUND},
        {u"C:\\Tools\\text.exe", ERROR_BAD_EXE_FORMAT},
    };
    for (const Case &c : cases) {
        // The name in the line does not choose the program here; the application path does.
        std::u16string line = u"ok.exe a";
        PROCESS_INFORMATION pi{};
        const BOOL ok = CreateProcessW(c.application, line.data(), nullptr, nullptr, FALSE, 0,
                                       nullptr, nullptr, nullptr, &pi);
        EXPECT_EQ(ok, c.error == 0 ? TRUE : FALSE);
        if (ok) {
            EXPECT_NE(pi.dwProcessId, 0u);
            // Process and thread handles are separate, and both count as open until closed.
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        } else {
            EXPECT_EQ(GetLastError(), c.error);
        }
    }
    // Covers the recorded starts as well as the real ones; a failed start must leave no handle
    // behind.
    EXPECT_EQ(kdwin::testing::openHandleCount(), handlesBefore);
}

TEST(Launch, ModuleFileName)
{
    const std::u16string expected = ownExe().toStdU16String();
    ASSERT_FALSE(expected.empty());
    WCHAR buffer[4096];
    // The returned length leaves out the NUL.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 4096), expected.size());
    EXPECT_EQ(std::u16string(buffer), expected) << "outside the root: the native path";

    // A short buffer gets the cut path, its NUL and the buffer's size.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 6), 6u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(buffer), expected.substr(0, 5));

    // The address of a local variable is no loaded module.
    int other = 0;
    EXPECT_EQ(GetModuleFileNameW(&other, buffer, 4096), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_TRUE(AllowSetForegroundWindow(ASFW_ANY));
}

// A started program is waited for until it ends, however short or long it
// runs; a recorded start and this process are nothing to wait for.
TEST(Launch, WaitForAStartedProgramToEnd)
{
    kdtest::ScopedRoot root;
    const QString folder = root.path() + "/drive_c/Tools";
    // Runs for about 0.3 seconds, long enough for the first two waits to find it still running.
    writeFile(folder + "/waits.exe", "#!/bin/sh\nsleep 0.3\n", true);
    QFile::copy("/bin/true", folder + "/quick.exe");

    std::u16string line = u"waits.exe";
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(u"C:\\Tools\\waits.exe", line.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, nullptr, &pi));
    // A timeout of 0 only asks and does not wait.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20), WAIT_TIMEOUT);
    // The ten seconds are a ceiling; the wait returns as soon as the program ends.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_OBJECT_0) << "it stays ended";
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);

    line = u"quick.exe";
    ASSERT_TRUE(CreateProcessW(u"C:\\Tools\\quick.exe", line.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, nullptr, &pi));
    // A program that may already have ended must still end an unlimited wait.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);

    {
        // From here starts are only recorded. They still hand out handles to close, but no process
        // stands behind them, so waiting fails at once.
        kdwin::testing::LaunchRecorder recorder;
        ASSERT_TRUE(CreateProcessW(u"C:\\Tools\\quick.exe", line.data(), nullptr, nullptr, FALSE, 0,
                                   nullptr, nullptr, nullptr, &pi));
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    EXPECT_EQ(WaitForSingleObject(GetCurrentProcess(), 0), WAIT_FAILED);
    // pi still holds the value closed above. The error tells an unknown handle from a known one
    // that cannot be waited for.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_FAILED) << "a closed handle";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}
