// What the recovery and report tests share: a platform root of their own with
// the web service pointed at the stand-in on loopback, the service simulator
// holding the parent's configuration, and the log file in that root.
#pragma once

#include "ChildTestSupport.h"
#include "KDAnswerThrottle.h"
#include "KDDataManager.h"
#include "KDGuessLimits.h"
#include "KDLogLine.h"
#include "KDMailedCodeCheck.h"
#include "KdRegistry.h"
#include "KdTestSupport.h"
#include "ServiceSimulator.h"
#include "SimFixture.h"
#include "SimServiceModel.h"
#include "WebServiceStandIn.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace recoverytest {

class RecoveryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { kdtest::clearProxyEnvironment(); }

    void SetUp() override
    {
        childtest::prepare();
        // The tries on the parent's secrets are the process's: every case
        // starts without any, on the real clock.
        KD::setGuessClock(nullptr);
        KD::MailedCodeCheck::recovery().reset();
        KD::AnswerThrottle::instance().reset();
        ASSERT_TRUE(web.start());
        writeSettings(QByteArray());
        simulator.setRequestHandler(model.handler());
        ASSERT_TRUE(simulator.start());
    }
    void TearDown() override
    {
        simulator.stop();
        KDDataManager::instance()->clientData().clear();
        KD::setGuessClock(nullptr);
    }

    // The web service setting names the stand-in; more lines may follow.
    void writeSettings(const QByteArray &more)
    {
        ASSERT_TRUE(kdtest::writeSettings(
            root.path(),
            "[WebService]\nBaseUrl=" + QByteArray::fromStdString(web.baseUrl()) + "\n" + more));
    }

    // The parent's configuration as the service keeps it, read into the cache.
    void setParent(const std::u16string &question, const std::u16string &answer,
                   const std::u16string &email)
    {
        kdsim::SimConfig config = model.config();
        config.question = question;
        config.email = email;
        if (answer.empty()) {
            config.answerHash256.clear();
            config.answerHash.clear();
            config.answerSalt.clear();
        } else {
            kdsim::setAnswer(config, answer, QByteArray::fromHex("0a1b2c3d4e5f6071"));
        }
        model.setConfig(config);
        KDDataManager::instance()->clientData().clear();
        ASSERT_TRUE(KDDataManager::instance()->importConfig());
    }

    // The address the installer keeps in the machine registry.
    void storeInstallationEmail(const std::u16string &email)
    {
        setElevated(true);
        kdwin::HKEY key = nullptr;
        ASSERT_EQ(kdwin::RegCreateKeyExW(
                      HKEY_LOCAL_MACHINE,
                      u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\rador", 0, nullptr,
                      0, kdwin::KEY_ALL_ACCESS | kdwin::KEY_WOW64_32KEY, nullptr, &key, nullptr),
                  0);
        const auto *bytes = reinterpret_cast<const kdwin::BYTE *>(email.c_str());
        ASSERT_EQ(kdwin::RegSetValueExW(key, u"EmailAddress", 0, kdwin::REG_SZ, bytes,
                                        kdwin::DWORD((email.size() + 1) * 2)),
                  0);
        kdwin::RegCloseKey(key);
        setElevated(false);
    }

    QByteArray log() const { return logFile.text(); }

    kdtest::ScopedRoot root;
    kdtest::LogCapture logFile{root.path() + QStringLiteral("/UI.txt")};
    kdsim::WebServiceStandIn web;
    kdsim::SimServiceModel model;
    kdsim::ServiceSimulator simulator;

private:
    void setElevated(bool elevated)
    {
        QFile file(root.path() + QStringLiteral("/system.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(elevated ? "{\"elevated\": true}" : "{\"elevated\": false}");
    }
};

} // namespace recoverytest
