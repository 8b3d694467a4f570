// A data manager talking to the simulated service on its own thread, with the
// cache emptied, a fresh log file and the simulator's counters at zero for
// every test. The data manager and the socket client are process-wide, so
// every test of this fixture starts the simulator anew and lets the client
// reconnect to its new port.
#pragma once

#include "KDDataManager.h"
#include "KDLogLine.h"
#include "KDSocketClient.h"
#include "KdPlatform.h"
#include "KdTestSupport.h"
#include "ServiceSimulator.h"
#include "SimServiceModel.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace kdtest {

// Shortens the client's waits for one test (0 keeps a wait as it is).
class ShortReceiveWait
{
public:
    explicit ShortReceiveWait(int receiveMs, int connectMs = 0)
        : client(KDSocketClient::getInstance())
    {
        saved = client->getTimeouts();
        KDSocket::Timeouts shorter = saved;
        shorter.receiveMs = receiveMs ? receiveMs : saved.receiveMs;
        shorter.connectMs = connectMs ? connectMs : saved.connectMs;
        client->setTimeouts(shorter);
    }
    ~ShortReceiveWait() { client->setTimeouts(saved); }

private:
    KDSocketClient *client;
    KDSocket::Timeouts saved;
};

class DataManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(logDir.isValid());
        log.emplace(logDir.filePath("UI.txt"));

        model = std::make_unique<kdsim::SimServiceModel>();
        sim = std::make_unique<kdsim::ServiceSimulator>();
        sim->setRequestHandler(model->handler());
        ASSERT_TRUE(sim->start());
        // A new service: the client may try it at once, as when the program's
        // broadcast channel reaches it; a silence of the last test's service
        // ends when the link's probe gets this one's answer.
        KDSocketClient::instanceServiceSeen();
        if (KDSocketClient::instanceServiceDown()) {
            KDSocketClient *client = KDSocketClient::getInstance();
            ASSERT_TRUE(waitUntil([client] { return !client->isServiceHung(); }, 4000));
        }

        dm = KDDataManager::instance();
        dm->clientData().clear();
    }

    void TearDown() override
    {
        EXPECT_EQ(model->violations(), 0);
        EXPECT_EQ(sim->violations(), 0);
        KDSocketClient *client = KDSocketClient::getInstance();
        sim->stop();
        // The next test's first exchange must find the connection down, so
        // that it connects to that test's simulator.
        EXPECT_TRUE(waitUntil([client] { return !client->isConnected(); }));
        log.reset();
    }

    static bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 3000)
    {
        for (int waited = 0; waited < timeoutMs; waited += 5) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return condition();
    }

    // The log written since the test began.
    QByteArray logBytes() const { return log ? log->text() : QByteArray(); }
    int logCount(const char *text) const { return logBytes().count(text); }
    bool logged(const char *text) const { return logBytes().contains(text); }

    // Fills the cache from the simulator.
    void importAll() { ASSERT_TRUE(dm->importData()); }

    QTemporaryDir logDir;
    std::optional<LogCapture> log;
    std::unique_ptr<kdsim::SimServiceModel> model;
    std::unique_ptr<kdsim::ServiceSimulator> sim;
    KDDataManager *dm = nullptr;
};

} // namespace kdtest
