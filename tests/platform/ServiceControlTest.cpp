/*
 * Checks the Windows service calls against a state that publishServiceState writes as a JSON file
 * under services in the test root. Queries go through queryService, which opens the manager, then
 * the service, reads the status and closes both again. The first test follows published states and
 * shows that a service counts as running only while its process is alive. The second covers
 * refused names, rights and handles, and state files damaged after the service was opened.
 */
#include "KdHandle.h"
#include "KdServiceControl.h"
#include "KdTestSupport.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kdwin;

namespace {

// Opens, queries and closes like a caller would; the Windows error or 0.
DWORD queryService(const char16_t *name, SERVICE_STATUS_PROCESS *status,
                   DWORD access = SERVICE_QUERY_STATUS)
{
    const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE);
    if (!manager)
        return GetLastError();
    DWORD error = 0;
    const SC_HANDLE service = OpenServiceW(manager, name, access);
    // GetLastError is read straight after the call that failed, before the handles are closed,
    // because closing them could replace the error.
    if (!service) {
        error = GetLastError();
    } else {
        DWORD needed = 0;
        if (!QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE *>(status),
                                  sizeof *status, &needed))
            error = GetLastError();
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return error;
}

// A pid that no longer names a process: a child that has ended.
qint64 endedPid()
{
    // QProcess reports 0 once no child is running, so the fixed number is returned then. It lies
    // above the largest pid Linux hands out, and 0 is a separate case in PublishedStates.
    QProcess child;
    child.start("/bin/true", QStringList());
    child.waitForFinished(5000);
    return child.processId() ? child.processId() : 0x7FFFFFF0;
}

} // namespace

TEST(ServiceControl, PublishedStates)
{
    kdtest::ScopedRoot root;
    // Compared again at the end, so a handle left open by any of the queries in between fails the
    // test.
    const std::size_t handlesBefore = kdwin::testing::openHandleCount();
    SERVICE_STATUS_PROCESS status{};
    EXPECT_EQ(queryService(u"rador", &status), ERROR_SERVICE_DOES_NOT_EXIST);

    const qint64 self = ::getpid();
    const qint64 gone = endedPid();
    // Pairs what is published with what a query must show. A live process keeps its state and pid;
    // a dead, zero or negative pid turns running into stopped with pid 0, and a stopped service
    // shows pid 0 even when its process lives.
    struct Case
    {
        DWORD state;
        qint64 pid;
        DWORD seenState;
        DWORD seenPid;
    } cases[] = {
        {SERVICE_RUNNING, self, SERVICE_RUNNING, DWORD(self)},
        {SERVICE_START_PENDING, self, SERVICE_START_PENDING, DWORD(self)},
        {SERVICE_RUNNING, gone, SERVICE_STOPPED, 0}, // the service's process has died
        {SERVICE_RUNNING, 0, SERVICE_STOPPED, 0},
        {SERVICE_RUNNING, -1, SERVICE_STOPPED, 0},
        {SERVICE_STOPPED, self, SERVICE_STOPPED, 0},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(publishServiceState("rador", c.state, c.pid));
        // Cleared so that a query which fills nothing in cannot pass with the result of the
        // previous case.
        status = {};
        EXPECT_EQ(queryService(u"RADOR", &status), 0u) << "names ignore case";
        EXPECT_EQ(status.dwCurrentState, c.seenState) << c.state << " " << c.pid;
        EXPECT_EQ(status.dwProcessId, c.seenPid) << c.state << " " << c.pid;
        EXPECT_EQ(status.dwServiceType, SERVICE_WIN32_OWN_PROCESS);
    }
    EXPECT_TRUE(QFile::exists(root.path() + "/services/rador.json"));

    ASSERT_TRUE(removeServiceState("Rador"));
    EXPECT_EQ(queryService(u"rador", &status), ERROR_SERVICE_DOES_NOT_EXIST);
    EXPECT_EQ(kdwin::testing::openHandleCount(), handlesBefore);
}

TEST(ServiceControl, RefusedCallsAndDamagedState)
{
    kdtest::ScopedRoot root;
    ASSERT_TRUE(publishServiceState("rador", SERVICE_RUNNING, ::getpid()));
    SERVICE_STATUS_PROCESS status{};
    // The access asked for does not include reading the status. queryService returns the error of
    // whichever step refuses.
    EXPECT_EQ(queryService(u"rador", &status, SC_MANAGER_CONNECT), ERROR_ACCESS_DENIED);
    // A service name becomes part of a file name, so an empty name and names with path parts must
    // be refused before they can lead out of the services directory.
    for (const char16_t *name : {u"", u"..", u"../rador", u"a\\b"})
        EXPECT_EQ(queryService(name, &status), ERROR_INVALID_NAME);
    EXPECT_FALSE(publishServiceState("../../outside", SERVICE_RUNNING, 1));
    EXPECT_FALSE(QFile::exists(root.path() + "/../outside.json"));

    EXPECT_EQ(OpenSCManagerW(u"\\\\remote", nullptr, SC_MANAGER_CONNECT), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    EXPECT_EQ(OpenSCManagerW(nullptr, u"Other", SC_MANAGER_CONNECT), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_DATABASE_DOES_NOT_EXIST);
    EXPECT_FALSE(CloseServiceHandle(nullptr));

    const SC_HANDLE manager = OpenSCManagerW(nullptr, u"ServicesActive", SC_MANAGER_CONNECT);
    const SC_HANDLE service = OpenServiceW(manager, u"rador", SERVICE_QUERY_STATUS);
    ASSERT_NE(service, nullptr);
    // The status structure has nine fields of four bytes, hence the 36 reported as needed; 20
    // bytes are too few.
    BYTE small[20];
    DWORD needed = 0;
    EXPECT_FALSE(
        QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, small, sizeof small, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(needed, 36u);
    EXPECT_FALSE(QueryServiceStatusEx(manager, SC_STATUS_PROCESS_INFO,
                                      reinterpret_cast<BYTE *>(&status), sizeof status, &needed))
        << "a manager handle is no service handle";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    // The first text is cut short, the second has no state, and the third has a state outside the
    // range 1 to 7 that Windows defines. The service handle was opened earlier, so each query has
    // to look at the file again.
    for (const QByteArray &damaged :
         {QByteArray("{\"state\": 4"), QByteArray("{\"pid\": 1}"), QByteArray("{\"state\": 9}")}) {
        QFile file(root.path() + "/services/rador.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();
        EXPECT_FALSE(QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO,
                                          reinterpret_cast<BYTE *>(&status), sizeof status,
                                          &needed))
            << damaged.constData();
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    }
    EXPECT_TRUE(CloseServiceHandle(service));
    EXPECT_TRUE(CloseServiceHandle(manager));
}
