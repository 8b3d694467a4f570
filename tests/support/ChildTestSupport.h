// What every child-settings test sets up: the program's images and French
// texts, short service waits (a failing exchange must not hold a test), no
// tips in front of the pages.
#pragma once

#include "KDChildSettings.h"
#include "KDCommonScreen.h"
#include "KDDataManager.h"
#include "KDLanguage.h"
#include "KDMessageBox.h"
#include "KDMonitoring.h"
#include "KDSocket.h"
#include "KDTitleBar.h"
#include "KdTestSupport.h"
#include "ScreenTestSupport.h"
#include "ServiceSimulator.h"
#include "ServiceTestSupport.h"
#include "SimServiceModel.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace childtest {

inline void prepare()
{
    kdtest::loadShippedTexts();
    kdtest::shortServiceWaits();
    KDChildSettings::tipsEnabled = false;
}

enum class Answer { Yes, No, Close };

// Answers the modal boxes in turn as they come up and notes their messages.
class BoxAnswers
{
public:
    explicit BoxAnswers(std::vector<Answer> list) : answers(std::move(list))
    {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto *box = qobject_cast<KDMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || answers.empty())
                return;
            const Answer answer = answers.front();
            answers.erase(answers.begin());
            try {
                messages << kdtest::child<QLabel>(box, "labelMain")->text();
                centres << box->geometry().center();
                QWidget *button
                    = answer == Answer::Yes ? kdtest::child<QWidget>(box, "pushButtonYes")
                      : answer == Answer::No
                          ? kdtest::child<QWidget>(box, "pushButtonNo")
                          : kdtest::child<QWidget>(kdtest::child<KDTitleBar>(box, "frameTitle"),
                                                   "pushButtonClose");
                QTest::mouseClick(button, Qt::LeftButton);
            } catch (const kdtest::MissingChild &) {
                // The test has failed, naming the object; the box must not
                // hold it, and no exception may cross the box's event loop.
                box->close();
            }
        });
        poll.start(0);
    }
    QStringList messages;
    QList<QPoint> centres;

private:
    std::vector<Answer> answers;
    QTimer poll;
};

inline QString common(const char *key)
{
    return KDLanguage::getInstance()->getCommonText(QLatin1String(key));
}

// The traffic recorder's file as it stands.
inline QByteArray recorderBytes()
{
    KDDataManager *manager = KDDataManager::instance();
    return kdtest::readFile(
        QString::fromStdString(KD::Monitoring::filePath(manager->getMonitoring()->getFileName())));
}

// No secret appears in any of the named texts, in UTF-8 or UTF-16LE. Only a
// secret's index is printed, never the secret.
// Every file under a folder, one after the other: a place no secret may be.
inline QByteArray filesUnder(const QString &folder)
{
    QByteArray all;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

inline void expectSecretsAbsent(const QStringList &secrets,
                                const std::vector<std::pair<const char *, QByteArray>> &places)
{
    for (int i = 0; i < secrets.size(); ++i) {
        const QByteArray utf8 = secrets[i].toUtf8();
        const QByteArray utf16(reinterpret_cast<const char *>(secrets[i].utf16()),
                               secrets[i].size() * 2);
        for (const auto &place : places) {
            EXPECT_FALSE(place.second.contains(utf8))
                << "secret " << i << " in the " << place.first << " (UTF-8)";
            EXPECT_FALSE(place.second.contains(utf16))
                << "secret " << i << " in the " << place.first << " (UTF-16LE)";
        }
    }
}

// The settings host of the child pages over the service simulator, its
// cache read anew from the simulated family of the test.
class HostTest : public ::testing::Test
{
protected:
    virtual kdsim::SimState family() const = 0;
    // Runs after every openHost, e.g. to find the page under test.
    virtual void hostOpened() {}

    void SetUp() override
    {
        prepare();
        model.setState(family());
        simulator.setRequestHandler(model.handler());
        ASSERT_TRUE(simulator.start());
        openHost();
    }
    void TearDown() override
    {
        host.reset();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        simulator.stop();
        KDDataManager::instance()->clientData().clear();
        KDChildSettings::tipsEnabled = true;
    }
    void openHost()
    {
        host.reset();
        KDDataManager::instance()->clientData().clear();
        ASSERT_TRUE(KDDataManager::instance()->importData());
        host = std::make_unique<KDCommonScreen>();
        container = host->childSettings();
        hostOpened();
    }

    kdsim::SimServiceModel model;
    kdsim::ServiceSimulator simulator;
    std::unique_ptr<KDCommonScreen> host;
    KDChildSettings *container = nullptr;
};

} // namespace childtest
