// The texts file against the screens that exist: every key of a screen's
// group names an object that the screen's text set-up reaches (a child, or a
// child's child), and every object a screen's code looks up by a literal
// name exists. A renamed widget would otherwise lose its text, or its
// look-up, without a word.
#include "KDAboutScreen.h"
#include "KDAccountCreation.h"
#include "KDCategoryList.h"
#include "KDChildAccount.h"
#include "KDChildCategory.h"
#include "KDChildPersonalList.h"
#include "KDChildPlanning.h"
#include "KDChildSettings.h"
#include "KDChoiceProfileLevel.h"
#include "KDCommonScreen.h"
#include "KDCreatePassword.h"
#include "KDDataManager.h"
#include "KDFPMailCode.h"
#include "KDFPSecretQuestion.h"
#include "KDFPSecuritySelection.h"
#include "KDForgotPassword.h"
#include "KDHome.h"
#include "KDLoginAdmin.h"
#include "KDLoginIntermediate.h"
#include "KDLoginParent.h"
#include "KDLoginUser.h"
#include "KDMessageBox.h"
#include "KDNewPassword.h"
#include "KDNotificationPopUp.h"
#include "KDParentConfidentiality.h"
#include "KDParentEditor.h"
#include "KDParentSettings.h"
#include "KDParentUpdater.h"
#include "KDPlanningTime.h"
#include "KDProfileCreation.h"
#include "KDUCWindowsAccount.h"
#include "ServiceSimulator.h"
#include "ShellTestSupport.h"
#include "SimServiceModel.h"
#include "TipsDialog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

using Groups = std::map<QString, std::vector<QString>>;

// Group name to its keys, as the texts file lists them.
Groups readGroups()
{
    // Open failures are noted with EXPECT, not ASSERT: the fatal form needs a function returning
    // void, and this one returns the map. The test goes on and the later group checks fail too.
    QFile file(QStringLiteral(":/KDFrench.xml"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    Groups groups;
    // Counts the elements now open, so the root is 1, a group 2 and a key 3. For a root holding
    // KDHome holding one label, the label arrives at depth 3 and is filed under KDHome. Anything
    // nested deeper only moves the counter and is not recorded.
    int depth = 0;
    QString group;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2) {
                group = xml.name().toString();
                // The bare index creates the entry even when the group has no keys, so an empty
                // group still has to be matched to a screen at the end of the test.
                groups[group];
            } else if (depth == 3) {
                groups[group].push_back(xml.name().toString());
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // An element written as a single empty tag is also reported as a start and an end, so
            // the counter comes back to the group's level after each key.
            --depth;
        }
    }
    // The loop also ends when the reader meets malformed XML, and the groups after that spot would
    // then be missing. This check tells such a cut from a normal end of file.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return groups;
}

// The objects the text set-up reaches: children and their children.
std::set<QString> reachableNames(QWidget *screen)
{
    std::set<QString> names;
    // The list holds QObjects, not just widgets, so layouts and other helpers owned by the screen
    // count as reachable as well.
    for (QObject *child : screen->children()) {
        names.insert(child->objectName());
        // The search stops here on purpose: a widget three levels down is left out, because the
        // text set-up would not reach it either. A key naming such a widget therefore fails the
        // test although findChild could find it.
        for (QObject *grandChild : child->children())
            names.insert(grandChild->objectName());
    }
    return names;
}

// Names the code looks up with findChild and a literal.
std::set<QString> lookedUpNames(const QStringList &sources)
{
    // Accepts a plain literal or one wrapped in QStringLiteral, QLatin1String or QString, and
    // captures the name alone: findChild<QLabel *>(QStringLiteral("labelError")) gives labelError.
    // White space may include line breaks, so a wrapped call matches. A name held in a variable,
    // or a template argument that itself contains a closing angle bracket, does not match and is
    // not checked.
    static const QRegularExpression lookUp(QStringLiteral(
        R"re(findChild\s*<[^>]*>\s*\(\s*(?:QStringLiteral\s*\(|QLatin1String\s*\(|QString\s*\()?\s*"([^"]+)")re"));
    std::set<QString> names;
    for (const QString &source : sources) {
        // The sources are read from the source tree while the test runs, so that tree must be
        // present. A moved or renamed file fails the next check and adds no names.
        QFile file(QDir(QStringLiteral(KD_SOURCE_DIR)).filePath(source));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << source.toStdString();
        const QString code = QString::fromUtf8(file.readAll());
        for (auto match = lookUp.globalMatch(code); match.hasNext();)
            names.insert(match.next().captured(1));
    }
    return names;
}

// Holds the recipe for a screen, not the screen itself, so the table can be filled without
// building a widget and each one lives only for its own turn in the loop.
struct Screen
{
    std::function<std::unique_ptr<QWidget>()> build;
    // The class's own source and those of the bases that hold its code.
    QStringList sources;
};

// Gives each screen class the same signature, so its address fits in the table. T needs a default
// constructor and must derive from QWidget, whose virtual destructor lets the base pointer delete
// the real screen.
template<typename T>
std::unique_ptr<QWidget> make()
{
    return std::make_unique<T>();
}

// Compares in both directions: keys of the file against the objects of the built screens, then
// groups and exemptions against the file. Adding a screen means a row in the table and, if it has
// texts, its group in expectedGroups.
TEST(LanguageKeys, EveryKeyOfAScreensGroupNamesOneOfItsObjects)
{
    shelltest::loadShippedTexts();
    KD::testing::setHomeWorkerTimings(-1, 100);
    // The child settings ask the service for their data as they are built.
    kdsim::SimServiceModel model;
    // Declared after the model whose handler it receives, so it is destroyed first and the model
    // outlives it.
    kdsim::ServiceSimulator simulator;
    simulator.setRequestHandler(model.handler());
    ASSERT_TRUE(simulator.start());
    // Emptied before the import, so that the screens do not work with data left by an earlier test
    // in the same process.
    KDDataManager::instance()->clientData().clear();
    ASSERT_TRUE(KDDataManager::instance()->importData());
    // The three log-in dialogs built on the password dialog also list its source, since look-ups
    // made in that base must succeed in each of them.
    const Screen screens[] = {
        {make<KDHome>, {"ui/shell/KDHome.cpp"}},
        {make<KDLoginAdmin>, {"ui/shell/KDLoginAdmin.cpp", "ui/shell/KDPasswordDialog.cpp"}},
        {make<KDLoginParent>, {"ui/shell/KDLoginParent.cpp", "ui/shell/KDPasswordDialog.cpp"}},
        {make<KDNotificationPopUp>, {"ui/kit/KDNotificationPopUp.cpp"}},
        {make<KDMessageBox>, {"ui/kit/KDMessageBox.cpp"}},
        {make<TipsDialog>, {"ui/kit/TipsDialog.cpp"}},
        {make<KDAboutScreen>, {"ui/shell/KDAboutScreen.cpp"}},
        {make<KDLoginIntermediate>, {"ui/shell/KDLoginIntermediate.cpp"}},
        {make<KDLoginUser>, {"ui/shell/KDLoginUser.cpp", "ui/shell/KDPasswordDialog.cpp"}},
        {make<KDCommonScreen>, {"ui/shell/KDCommonScreen.cpp"}},
        {make<KDChildSettings>, {"ui/child/KDChildSettings.cpp"}},
        {make<KDCategoryList>, {"ui/child/KDCategoryList.cpp"}},
        {make<KDChildCategory>, {"ui/child/KDChildCategory.cpp"}},
        {make<KDChildAccount>, {"ui/child/KDChildAccount.cpp"}},
        {make<KDAccountCreation>, {"ui/wizard/KDAccountCreation.cpp"}},
        {make<KDCreatePassword>, {"ui/wizard/KDCreatePassword.cpp"}},
        {make<KD::FP::SecuritySelection>, {"ui/parent/KDFPSecuritySelection.cpp"}},
        {make<KD::FP::SecretQuestion>, {"ui/parent/KDFPSecretQuestion.cpp"}},
        {make<KD::FP::MailCode>, {"ui/parent/KDFPMailCode.cpp"}},
        {make<KDParentUpdater>, {"ui/parent/KDParentUpdater.cpp"}},
        {make<KDChoiceProfileLevel>,
         {"ui/wizard/KDChoiceProfileLevel.cpp", "ui/kit/KDProfileSelection.cpp"}},
        {make<KDUCWindowsAccount>, {"ui/wizard/KDUCWindowsAccount.cpp"}},
        {make<KDChildPlanning>, {"ui/child/KDChildPlanning.cpp"}},
        {make<KDPlanningTime>, {"ui/wizard/KDPlanningTime.cpp"}},
        {make<KDChildPersonalList>, {"ui/child/KDChildPersonalList.cpp"}},
        {make<KDParentEditor>, {"ui/parent/KDParentEditor.cpp"}},
        {make<KDProfileCreation>, {"ui/wizard/KDProfileCreation.cpp"}},
        {make<KDNewPassword>, {"ui/parent/KDNewPassword.cpp"}},
        {make<KDForgotPassword>, {"ui/parent/KDForgotPassword.cpp"}},
        {make<KDParentSettings>, {"ui/parent/KDParentSettings.cpp"}},
        {make<KDParentConfidentiality>, {"ui/parent/KDParentConfidentiality.cpp"}},
    };
    // Keys whose objects a screen does not have (yet), with the reason.
    const std::map<std::pair<QString, QString>, const char *> absent = {
        {{"KDAboutScreen", "labelAboutTitle"}, "the box's heading is its title bar's"},
        {{"KDLoginUser", "pushButtonForgotPassword"}, "the child log-in offers no recovery"},
        {{"KDLoginUser", "lineEditPasswordAdulte"}, "a placeholder text, not an object"},
        {{"KDChildSettings", "labelMemberInformation"}, "the header shows the profile itself"},
        {{"KDChildSettings", "labelFilterLevel"}, "the level is the header's profile text"},
        {{"KDChildSettings", "labelParameter"}, "the tabs name the settings"},
        {{"KDParentUpdater", "labelApplication"}, "the settings' tab names the page"},
        {{"KDParentUpdater", "labelLastVerification"}, "the date label carries its prefix"},
        {{"KDParentUpdater", "pushButtonSearchForUpdate"}, "the page sets its button's text"},
        {{"KDUCWindowsAccount", "pushButtonYes"}, "the step chooses with radio buttons"},
        {{"KDUCWindowsAccount", "pushButtonNo"}, "the step chooses with radio buttons"},
        {{"KDChildPlanning", "labelPlanning"}, "one heading names time and planning"},
        {{"KDChildPlanning", "labelWeekdayPre"}, "a quota per day, no weekday/weekend pair"},
        {{"KDChildPlanning", "labelWeekendPre"}, "a quota per day, no weekday/weekend pair"},
        {{"KDChildPlanning", "labelWeekdayPost"}, "a quota per day, no weekday/weekend pair"},
        {{"KDChildPlanning", "labelWeekendPost"}, "a quota per day, no weekday/weekend pair"},
        {{"KDPlanningTime", "labelAskName"}, "asked by the name step"},
        {{"KDPlanningTime", "labelAskYear"}, "asked by the name step"},
        {{"KDPlanningTime", "labelWeekdayPre"}, "a quota per day, no weekday/weekend pair"},
        {{"KDPlanningTime", "labelWeekendPre"}, "a quota per day, no weekday/weekend pair"},
        {{"KDPlanningTime", "labelMondayQuota"}, "the grid's day labels name the combos' rows"},
        {{"KDPlanningTime", "labelTuesdayQuota"}, "the grid's day labels name the combos' rows"},
        {{"KDPlanningTime", "labelWednesdayQuota"}, "the grid's day labels name the combos' rows"},
        {{"KDPlanningTime", "labelThursdayQuota"}, "the grid's day labels name the combos' rows"},
        {{"KDPlanningTime", "labelFridayQuota"}, "the grid's day labels name the combos' rows"},
        {{"KDPlanningTime", "labelSaturdayQuota"}, "the grid's day labels name the combos' rows"},
        {{"KDPlanningTime", "labelSundayQuota"}, "the grid's day labels name the combos' rows"},
        {{"KDParentEditor", "labelEmailAddress"}, "the address field has a placeholder"},
        {{"KDParentEditor", "labelContent"}, "the send button says what happens"},
        {{"KDParentEditor", "labelSecretQuestion"}, "the question field has a placeholder"},
        {{"KDParentEditor", "labelResponse"}, "the answer field has a placeholder"},
    };
    // Groups of screens still to be built; the common texts are no screen.
    // clang-format off
    const std::set<QString> notBuilt = {
        "KDCommonStrings",
        "KDSurfingTime",
        "KDParentNetworkSettings",
        "KDQuestionAnswer",
    };
    // clang-format on

    const Groups groups = readGroups();
    // Gathers the groups found for the built screens; it is compared with the expected list and
    // then used to spot groups that no screen claims.
    std::set<QString> covered;
    for (const Screen &screen : screens) {
        const std::unique_ptr<QWidget> widget = screen.build();
        // The screen's group is its object name.
        const QString group = widget->objectName();
        const std::string where = group.toStdString();
        const std::set<QString> reachable = reachableNames(widget.get());
        // A screen without a group is no failure here: KDLoginParent, KDMessageBox and TipsDialog
        // have no entry in expectedGroups. Their look-ups are still checked below.
        const auto keys = groups.find(group);
        if (keys != groups.end()) {
            covered.insert(group);
            for (const QString &key : keys->second) {
                // The exemption is for one screen and one key, which is why labelWeekdayPre is
                // listed for both KDChildPlanning and KDPlanningTime. An exempt key is not looked
                // for at all, so its entry should go once the widget exists.
                if (absent.count({group, key}))
                    continue;
                EXPECT_TRUE(reachable.count(key)) << where << ": no object " << key.toStdString();
            }
        }
        // Names from the code are not held against the two-level set, because findChild searches
        // the whole tree by default and may rightly find a deeper object.
        for (const QString &name : lookedUpNames(screen.sources))
            EXPECT_TRUE(kdtest::maybeChild<QObject>(widget, name))
                << where << " looks up a missing " << name.toStdString();
    }
    // clang-format off
    const std::set<QString> expectedGroups = {
        "KDAboutScreen",
        "KDAccountCreation",
        "KDCategoryList",
        "KDChildAccount",
        "KDChildCategory",
        "KDChildPersonalList",
        "KDChildPlanning",
        "KDChildSettings",
        "KDChoiceProfileLevel",
        "KDCommonScreen",
        "KDCreatePassword",
        "KDFPMailCode",
        "KDFPSecretQuestion",
        "KDFPSecuritySelection",
        "KDForgotPassword",
        "KDHome",
        "KDLoginAdmin",
        "KDLoginIntermediate",
        "KDLoginUser",
        "KDNewPassword",
        "KDNotificationPopUp",
        "KDParentEditor",
        "KDParentUpdater",
        "KDPlanningTime",
        "KDProfileCreation",
        "KDParentConfidentiality",
        "KDParentSettings",
        "KDUCWindowsAccount",
    };
    // clang-format on
    EXPECT_EQ(covered, expectedGroups);
    // The comparison above catches a screen whose group got lost; this loop catches a group added
    // to the file without a screen. When one of the notBuilt screens is made, its name moves to
    // expectedGroups.
    for (const auto &entry : groups) {
        EXPECT_TRUE(covered.count(entry.first) || notBuilt.count(entry.first))
            << "group " << entry.first.toStdString() << " has no screen";
    }
    // Keeps the exemptions in step with the file: if labelContent were removed from the
    // KDParentEditor group, its entry here would be reported. The test for a missing group comes
    // first, so the end iterator is never dereferenced.
    for (const auto &entry : absent) {
        const auto keys = groups.find(entry.first.first);
        EXPECT_TRUE(keys != groups.end()
                    && std::count(keys->second.begin(), keys->second.end(), entry.first.second))
            << "listed as absent but not in the file: " << entry.first.second.toStdString();
    }
}

} // namespace
