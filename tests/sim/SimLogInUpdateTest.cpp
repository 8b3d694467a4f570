// The simulated service's log-in (118 seen in later 127 replies) and its
// update road: 139 answered by 423, 140 by 418 and then 419 naming a setup
// program it left in the product's folder, or 420.
#include "SimTestSupport.h"

#include "KDReplyUserInfo.h"
#include "KDRequestChangeLoggedUser.h"
#include "KDRequestCheckUpdate.h"
#include "KDRequestDownloadUpdate.h"
#include "KDRequestUserInfo.h"
#include "KdTestSupport.h"
#include "SimUpdateSigning.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kdtest;
using kdsim::SimServiceModel;

namespace {

// Reads the flags the way a client does, through a request and a parsed reply, so the test covers
// what is sent and not just what the model holds.
uint16_t flagsFromReply(SimServiceModel &model, int32_t id)
{
    KDRequestUserInfo info;
    info.setUserId(id);
    KDReplyUserInfo reply;
    EXPECT_EQ(parseInto(reply, ask(model, info).reply), 0);
    return reply.getUserInfo().flags;
}

// The text of a broadcast at 173, its length at 169.
QString textOf(const QByteArray &broadcast)
{
    return QString::fromUtf16(reinterpret_cast<const ushort *>(broadcast.constData() + 173),
                              int(le32(broadcast, 169) / 2));
}

} // namespace

TEST(SimLogIn, ChosenProfileIsTheLoggedInOneOfLaterUserInfoReplies)
{
    SimServiceModel model;
    KDRequestChangeLoggedUser login;
    // Going from 6 to 1 and back shows that a log-in also clears the flag of the profile before
    // it. The inner loop looks at all the profiles, so two logged in at once would fail.
    for (const int32_t id : {6, 1, 6}) {
        login.setUserId(id);
        EXPECT_EQ(trueFalseOf(ask(model, login)), 1) << id;
        for (const int32_t other : model.userIds())
            EXPECT_EQ((flagsFromReply(model, other) & KDUserInfo::FlagLogged) != 0, other == id)
                << "after 118 with " << id << ", profile " << other;
    }
    // An unknown profile changes nothing.
    login.setUserId(42);
    EXPECT_EQ(trueFalseOf(ask(model, login)), 0);
    // Profile 6 was the last one to log in above, so it must still hold the flag after the
    // refusal.
    EXPECT_NE(flagsFromReply(model, 6) & KDUserInfo::FlagLogged, 0);
    EXPECT_EQ(model.violations(), 0);
}

TEST(SimUpdate, CheckResultAndVersionAreThoseConfigured)
{
    struct Case
    {
        int result;
        std::u16string version;
        bool announced; // 421 follows a new version when asked for
    };
    // Result 2 is the case that brings a 421. Result 1 has a version text too and stays without
    // one, 3 has an empty text, and 7 shows that a result is passed on as configured.
    for (const Case &c : {Case{1, u"8.0.0.0", false}, Case{2, u"8.0.1.0", true},
                          Case{3, u"", false}, Case{7, u"9.1", false}}) {
        SimServiceModel model;
        kdsim::SimUpdate update;
        update.checkResult = c.result;
        update.versionText = c.version;
        // Switched on in all the cases, so the missing 421 comes from the result and not from this
        // setting.
        update.announceNewVersion = true;
        model.setUpdate(update);
        KDRequestCheckUpdate check;
        const kdsim::SimAnswer a = ask(model, check);
        // Nothing comes back on the request channel; the outcome travels as a broadcast.
        EXPECT_FALSE(a.hasReply);
        ASSERT_EQ(a.broadcasts.size(), c.announced ? 2 : 1) << c.result;
        const QByteArray result = a.broadcasts.at(0).message;
        EXPECT_EQ(headerOf(result).type, 423u);
        EXPECT_EQ(textOf(result), QString::fromStdU16String(c.version));
        EXPECT_EQ(le32(result, 217 + int(c.version.size()) * 2), uint32_t(c.result));
        if (c.announced) {
            EXPECT_EQ(broadcastType(a, 1), 421u);
            EXPECT_EQ(textOf(a.broadcasts.at(1).message), QString::fromStdU16String(c.version));
        }
    }
}

TEST(SimUpdate, FinishedDownloadLeavesTheSetupInTheProductFolder)
{
    // Declared before the model so that the root outlives it; the setup program is looked for
    // below this root.
    ScopedRoot root;
    SimServiceModel model;
    KDRequestDownloadUpdate download;
    kdsim::SimAnswer a = ask(model, download);
    EXPECT_EQ(trueFalseOf(a), 1);
    ASSERT_EQ(a.broadcasts.size(), 2);
    EXPECT_EQ(broadcastType(a, 0), 418u);
    EXPECT_EQ(broadcastType(a, 1), 419u);
    const QString windowsPath = "C:\\ProgramData\\Tutelio Sarvolt\\Download\\TutelioSetup.exe";
    // The broadcast names the Windows path, while the file itself is found under drive_c in the
    // root.
    EXPECT_EQ(textOf(a.broadcasts.at(1).message), windowsPath);
    const QString setup
        = root.path() + "/drive_c/ProgramData/Tutelio Sarvolt/Download/TutelioSetup.exe";
    // Signed (Ed25519 signatures are deterministic) and changeable by its owner only.
    EXPECT_EQ(readFile(setup + ".sig"), kdsim::signUpdateBytes(readFile(setup)));
    // An Ed25519 signature is 64 raw bytes; the same signature written as hex text would be 128.
    EXPECT_EQ(readFile(setup + ".sig").size(), 64);
    EXPECT_FALSE(QFile::permissions(setup) & (QFile::WriteGroup | QFile::WriteOther));

    // A simulator serving another root leaves it there.
    QTemporaryDir other;
    // The data folder stands for the product's own folder, so the file lands in Download right
    // below it. The path in the broadcast does not follow the move.
    model.setDataFolder(other.path());
    a = ask(model, download);
    EXPECT_EQ(textOf(a.broadcasts.at(1).message), windowsPath);
    EXPECT_TRUE(QFile::exists(other.path() + "/Download/TutelioSetup.exe"));

    // A folder that cannot be made: the download failed.
    QFile blocker(other.path() + "/blocked");
    // A plain file is put where the folder should be. No directory can be made below a file,
    // whatever rights the test runs with.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    model.setDataFolder(blocker.fileName());
    a = ask(model, download);
    // The 418 is still sent first; the failure shows in the second broadcast, 420 in place of 419.
    ASSERT_EQ(a.broadcasts.size(), 2);
    EXPECT_EQ(broadcastType(a, 1), 420u);

    EXPECT_EQ(model.violations(), 0);
}
