/*
 * Holds the shipped French texts to a fixed list of groups and keys, then checks that the text
 * store delivers them. One test parses the XML resource with its own reader and compares structure
 * and order with the list. The next loads the document through KDLanguage and asks for each listed
 * key, and the last compares chosen texts letter by letter. The list is thus the shared reference:
 * a key added to or removed from the document must be changed there too.
 */
#include "KDLanguage.h"
#include "KitTestSupport.h"

#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// The shipped document, group by group and key by key, in document order.
const std::vector<std::pair<QString, QStringList>> &expectedGroups()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference
    // or loop over it directly. Order counts, for groups as well as for keys. The same key may
    // stand in several groups, as labelTitle does in KDHome and KDCommonScreen, so a key
    // identifies a text only together with its group.
    static const std::vector<std::pair<QString, QStringList>> groups = {
        {"KDCommonStrings",
         {"ids_passwordLow",
          "ids_passwordAverage",
          "ids_passwordStrong",
          "ids_passwordIncorrect",
          "ids_passwordTooShort",
          "ids_quitQuestion",
          "ids_quitInstallation",
          "ids_quitUpdateVersion",
          "ids_quitUninstallation",
          "ids_cannotEmpty",
          "ids_connectServerProblem",
          "ids_nameIncorrect",
          "ids_nameTooShort",
          "ids_nameTooLong",
          "ids_nameExisted",
          "ids_validated",
          "ids_invalidated",
          "ids_codeActivationIncorrect",
          "ids_codeBlockIncorrect",
          "ids_passwordNotMatch",
          "ids_passwordMatch",
          "ids_emailIncorrect",
          "ids_questionContainsSpecialCharacter",
          "ids_answerContainsSpecialCharacter",
          "ids_userAlreadyExisted",
          "ids_incorrectWhenPass",
          "ids_incompleteWhenPass",
          "ids_completeWhenPass",
          "ids_cancelModification",
          "ids_completeModification",
          "ids_incorrectAnswer",
          "ids_OK",
          "ids_YES",
          "ids_NO",
          "ids_CANCEL",
          "ids_FINISH",
          "ids_NEXT",
          "ids_INSTALL",
          "ids_UNINSTALL",
          "ids_RESTART_INSTALL",
          "ids_passwordLoginIsEmpty",
          "ids_passwordLoginIncorrect",
          "ids_inConstruction",
          "ids_familyMembers",
          "ids_familyMember",
          "ids_confirmDeleteProfile",
          "ids_deleteUserLogIntoOffline",
          "ids_deleteUserLogIntoDefault",
          "ids_recommandedText",
          "ids_resetQuota",
          "ids_sameDomain",
          "ids_tabFilter",
          "ids_tabEditor",
          "ids_tabUpdater",
          "ids_tabConfidentiality",
          "ids_internetProblem",
          "ids_retryInstall",
          "ids_installLater",
          "ids_warning",
          "ids_warningString",
          "ids_warningQuestionString",
          "ids_authorise",
          "ids_block",
          "ids_checkupdatenotif",
          "ids_download_start",
          "ids_download_finish",
          "ids_confirm_install",
          "ids_silent_install_stop",
          "ids_have_new_version",
          "ids_download_error",
          "ids_get_update_info",
          "ids_install_error",
          "ids_install_start",
          "ids_checkdrivernotif",
          "ids_download_driver_start",
          "ids_download_driver_finish",
          "ids_install_driver_error",
          "ids_install_driver_start",
          "ids_install_driver_finish",
          "ids_confirmDeleteURL",
          "ids_existBlackURL",
          "ids_existWhiteURL",
          "ids_invalidURL",
          "ids_emptyField",
          "ids_disconnectProfile",
          "ids_disconnectModeParent",
          "ids_profileAdult",
          "ids_profileChild6",
          "ids_profileChild",
          "ids_profileCustom",
          "ids_profilePreTeenager",
          "ids_profileTeenager",
          "ids_profileParent",
          "ids_profileCustomDescription",
          "ids_profileAdultDescription",
          "ids_profileTeenagerDescription",
          "ids_profileChildDescription",
          "ids_profilePreTeenagerDescription",
          "ids_profileChild6Description",
          "ids_profileParentDescription",
          "ids_defaultSystrayTooltip",
          "ids_tambreSystrayTooltip",
          "ids_inactiveSystrayTooltip",
          "ids_inactiveTambreSystrayTooltip",
          "ids_activeProtection",
          "ids_systrayLoginAdmin",
          "ids_systrayLoginParent",
          "ids_systrayReportAdd",
          "ids_systrayLogoutParent",
          "ids_systrayHelp",
          "ids_systrayAbout",
          "ids_systrayLoginUser",
          "ids_systrayDisconnect",
          "ids_systrayChangeProfile",
          "ids_systrayMettreAJour",
          "ids_systrayUninstall",
          "ids_cancelCreationProgress",
          "ids_creationStep0",
          "ids_creationStep1",
          "ids_creationStep2",
          "ids_creationStep3",
          "ids_creationStep4",
          "ids_oneHour",
          "ids_hours",
          "ids_unlimitedHour",
          "ids_firefox_installed",
          "ids_service_enabled",
          "ids_service_enabled_tambre",
          "ids_service_disabled",
          "ids_service_disabled_tambre",
          "ids_user_connected",
          "ids_user_disconnected",
          "ids_deactive_user",
          "ids_active_user",
          "ids_modify_quota",
          "ids_add_user",
          "ids_delete_user",
          "ids_requiredPassword",
          "ids_requiredPasswordCfm",
          "ids_create_normal_user",
          "ids_begin_create_user",
          "ids_other_user_connected",
          "ids_next",
          "ids_previous",
          "ids_modify",
          "ids_remaining_quota_1h",
          "ids_remaining_quota_30m",
          "ids_parent_mode_active",
          "ids_parent_mode_inactive",
          "ids_change_password_success",
          "ids_technical_problem",
          "ids_technical_problem_emptyEmail",
          "ids_technical_problem_setTimeSlot",
          "ids_technical_problem_setQuota",
          "ids_technical_problem_setWeekendQuota",
          "ids_technical_problem_windowsRID",
          "ids_technical_problem_createProfile",
          "ids_technical_problem_changeLevel",
          "ids_technical_problem_afterRollback",
          "ids_welcome",
          "ids_help_link_tambre",
          "ids_help_link_sarvolt",
          "ids_require_restart_app",
          "ids_require_close_browsers",
          "ids_could_not_close_browsers"}},
        {"KDHome",
         {"labelTitle", "pushButtonClose", "labelAddUser", "labelParent",
          "pushButtonParentSettings", "labelProtection", "labelMyFamily", "labelMembers"}},
        {"KDCommonScreen", {"labelTitle", "pushButtonClose"}},
        {"KDProfileCreation", {"labelTitle", "pushButtonClose", "pushButtonBack"}},
        {"KDAccountCreation", {"labelAskName", "labelAskYear", "lineEditName"}},
        {"KDChoiceProfileLevel", {"labelInformation"}},
        {"KDCreatePassword",
         {"labelTitle", "lineEditPassword", "lineEditPasswordConfirm", "labelPassword",
          "labelPasswordConfirm"}},
        {"KDPlanningTime",
         {"labelAskName",
          "labelAskYear",
          "labelQuestion",
          "labelPlanningContent",
          "labelWeekdayPre",
          "labelWeekendPre",
          "labelMondayQuota",
          "labelTuesdayQuota",
          "labelWednesdayQuota",
          "labelThursdayQuota",
          "labelFridayQuota",
          "labelSaturdayQuota",
          "labelSundayQuota",
          "labelMonday",
          "labelTuesday",
          "labelWednesday",
          "labelThursday",
          "labelFriday",
          "labelSaturday",
          "labelSunday",
          "labelNavInt",
          "labelNavAuthor",
          "labelPlanningInformation",
          "pushButtonYes",
          "pushButtonNo",
          "labelHour0",
          "labelHour2",
          "labelHour4",
          "labelHour6",
          "labelHour8",
          "labelHour10",
          "labelHour12",
          "labelHour14",
          "labelHour16",
          "labelHour18",
          "labelHour20",
          "labelHour22",
          "labelHour24"}},
        {"KDSurfingTime",
         {"labelQuestion", "labelTempDeSurf", "labelWeekdayPre", "labelWeekendPre",
          "labelWeekdayPost", "labelWeekendPost", "pushButtonYes", "pushButtonNo"}},
        {"KDUCWindowsAccount",
         {"labelDescription", "pushButtonSelect", "pushButtonYes", "pushButtonNo", "radioButtonYes",
          "radioButtonNo"}},
        {"KDLoginUser",
         {"labelTitle", "pushButtonClose", "labelChangeProtection", "pushButtonDialogSettings",
          "pushButtonForgotPassword", "lineEditPassword", "lineEditPasswordAdulte",
          "pushButtonOK"}},
        {"KDLoginIntermediate",
         {"labelTitle", "labelWelcome", "labelProtectUser", "labelSettings"}},
        {"KDParentConfidentiality", {"labelInformation"}},
        {"KDParentEditor",
         {"labelInformation", "labelModeAuthentication", "labelModeAccess", "pushButtonSendEmail",
          "labelEmailAddress", "labelPassword", "labelPassword_2", "lineEditPassword",
          "lineEditConfirmPassword", "lineEditEmailAddress", "lineEditCode", "labelContent",
          "labelSecretQuestion", "lineEditSecretQuestion", "labelResponse", "lineEditResponse"}},
        {"KDParentNetworkSettings",
         {"checkBoxRequireAuthentication", "labelNetworkSettingsTitle", "labelUseProxyServer",
          "labelIPAddress", "labelCheckIPAddress", "labelCheckPort", "labelCheckParentName",
          "labelCheckParentPassword", "labelParentName", "labelParentPassword", "labelPort",
          "lineEditIPAddress", "lineEditPort", "lineEditParentName", "lineEditParentPassword",
          "labelVerificationProgress"}},
        {"KDParentSettings", {"labelParameter", "pushButtonBack"}},
        {"KDParentUpdater",
         {"labelApplication", "labelApplicationInformation", "labelVersion",
          "labelLastVerification", "labelDateTimeUpdate", "pushButtonSearchForUpdate",
          "labelStatus", "btUninstall"}},
        {"KDChildCategory",
         {"labelCustomSites", "labelContent", "labelDiapositive", "pushButtonReturn"}},
        {"KDCategoryList", {"labelCategory", "labelDescription", "labelStatus"}},
        {"KDChildSettings",
         {"labelMemberInformation", "labelFilterLevel", "labelParameter", "pushButtonBack"}},
        {"KDChildPlanning", {"labelPlanning",        "labelQuota",       "labelWeekdayPre",
                             "labelWeekendPre",      "labelWeekdayPost", "labelWeekendPost",
                             "labelPlanningContent", "pushButtonReturn", "labelMonday",
                             "labelTuesday",         "labelWednesday",   "labelThursday",
                             "labelFriday",          "labelSaturday",    "labelSunday",
                             "labelNavInt",          "labelNavAuthor",   "labelPlanningInformation",
                             "labelHour0",           "labelHour2",       "labelHour4",
                             "labelHour6",           "labelHour8",       "labelHour10",
                             "labelHour12",          "labelHour14",      "labelHour16",
                             "labelHour18",          "labelHour20",      "labelHour22",
                             "labelHour24"}},
        {"KDChildAccount",
         {"labelPersonalTitle", "labelName", "labelPassword", "labelTitle", "labelEdit",
          "lineEditPassword", "lineEditConfirmPassword", "pushButtonDelete"}},
        {"KDLoginAdmin",
         {"labelInfo", "labelWelcome", "labelPassword", "labelTitle", "pushButtonClose",
          "lineEditPassword", "pushButtonForgotPassword", "pushButtonOK"}},
        {"KDChildPersonalList",
         {"pushButtonReturn", "labelContent", "labelCustomSites", "labelSiteAuthorise",
          "labelSiteBlock", "lineEditSiteAuthorise", "lineEditSiteBlock", "pushButtonSiteAuthorise",
          "pushButtonSiteBlock"}},
        {"KDAboutScreen",
         {"labelTitle", "labelAboutTitle", "labelEditor", "labelApplicationEditor", "labelVersion",
          "labelApplicationName"}},
        {"KDForgotPassword",
         {"labelTitle", "pushButtonClose", "labelMainTitle", "pushButtonNext", "pushButtonCancel"}},
        {"KDQuestionAnswer", {"labelTitle", "labelQuestionTitle", "labelAnswer", "lineEditAnswer"}},
        {"KDNewPassword",
         {"labelTitle", "labelNewPassword", "labelConfirmPassword", "lineEditPassword",
          "lineEditPasswordConfirm"}},
        {"KDNotificationPopUp", {"labelTitle", "labelWelcome", "pushButtonLink"}},
        {"KDFPMailCode", {"labelSubtitle", "labelDescription", "lineEditCode"}},
        {"KDFPSecretQuestion",
         {"labelSubtitle", "labelDescription", "labelQuestionTitle", "labelAnswerTitle",
          "frameAnswer"}},
        {"KDFPSecuritySelection", {"labelInformation", "labelMailText", "labelQuestionText"}},
    };
    // Hands out the one shared list without copying it; it is const, so no test can alter it for
    // another.
    return groups;
}

// Reads the compiled-in document with a reader of its own, so that the test
// does not trust the store's parser to describe what the file holds.
std::vector<std::pair<QString, QStringList>> documentGroups()
{
    QFile file(QStringLiteral(":/KDFrench.xml"));
    // An EXPECT, because this function returns a value and gtest's ASSERT needs a void one. If
    // opening fails, the reader finds nothing to parse, the result stays empty and the caller's
    // size check stops the test.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // The reader pulls from the file as it goes and does not own it, so the file is declared first
    // and outlives it.
    QXmlStreamReader reader(&file);
    std::vector<std::pair<QString, QStringList>> groups;
    // Number of elements open at the moment. The root is at depth 1, groups at 2 and keys at 3.
    // Entering KDHome raises it from 1 to 2, its labelTitle to 3, and the end of labelTitle brings
    // it back to 2, ready for the next key.
    int depth = 0;
    // atEnd() also turns true after a parse error, so a malformed document ends the loop instead
    // of running forever. What was read up to then stays in groups, which is why the error is
    // checked afterwards.
    while (!reader.atEnd()) {
        reader.readNext();
        // Only element starts and ends matter here. Text, comments and white space between
        // elements pass through without effect, so the layout of the document does not influence
        // the result.
        if (reader.isStartElement()) {
            ++depth;
            // Names are taken at depths 2 and 3 only; the root and elements nested deeper just
            // move the counter. Reaching depth 3 means an element at depth 2 was opened before, so
            // groups.back() has an entry to append to.
            if (depth == 2)
                groups.emplace_back(reader.name().toString(), QStringList());
            else if (depth == 3)
                groups.back().second << reader.name().toString();
        } else if (reader.isEndElement()) {
            // An empty element is reported as a start followed by an end, so the counter stays
            // balanced for keys without text too.
            --depth;
        }
    }
    // A document cut off halfway would otherwise look like one with fewer groups. The reader's own
    // message then tells what broke, next to the mismatches in the comparison.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return groups;
}

// Compares both directions at once: a key missing from the document fails, and so does an extra,
// repeated, renamed or moved one.
TEST(ShippedTexts, HoldExactlyTheProgramsGroupsAndKeys)
{
    const auto groups = documentGroups();
    const auto &expected = expectedGroups();
    // Must stop the test on a difference, since the loop uses one index for both lists and would
    // run past the end of a shorter document.
    ASSERT_EQ(groups.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // The index is printed because a name that is out of place says little about where the
        // lists part. As an EXPECT it lets the loop go on, so one run shows all groups that
        // differ.
        EXPECT_EQ(groups[i].first, expected[i].first) << i;
        // QStringList compares length, content and order together. The group's expected name goes
        // with the message to tell which list is wrong.
        EXPECT_EQ(groups[i].second, expected[i].second) << expected[i].first.toStdString();
    }
    // The list and the document could be edited together and still agree. This fixed number for
    // the first group, KDCommonStrings, then fails until it is updated as well, so a key cannot
    // drop out of both unnoticed.
    EXPECT_EQ(expected.front().second.size(), 165);
}

// Covers the path the program uses: the store parses the document itself and is then asked for
// each pair of group and key. The structure test does not involve the store, so a fault in its
// parser shows up here and not there.
TEST(ShippedTexts, LoadAndGiveATextForEveryKey)
{
    // The store is a single instance shared by the whole test process. Source and language are
    // therefore set here rather than taken from whatever test ran before, and both are in place
    // before loadAllText is called.
    KD::testing::setLanguageSource(QString());
    KDLanguage::getInstance()->language = QStringLiteral("French");
    // Without a loaded store, the loop below would add a failure for nearly each key and bury the
    // real cause, so the test stops here.
    ASSERT_TRUE(KDLanguage::getInstance()->loadAllText());
    // Walks the same list the structure test uses, so a key added there is checked for a text here
    // without further work.
    for (const auto &group : expectedGroups()) {
        for (const QString &key : group.second) {
            // The text is trimmed before the test for emptiness, so one made only of spaces counts
            // as missing. The single exception is stricter: it must be empty as it stands, without
            // even a space.
            const QString text = KDLanguage::getInstance()->getText(group.first, key);
            // The category list tells from an empty description that it has
            // no description column.
            if (group.first == "KDCategoryList" && key == "labelDescription")
                EXPECT_TRUE(text.isEmpty());
            else
                EXPECT_FALSE(text.trimmed().isEmpty())
                    << group.first.toStdString() << "/" << key.toStdString();
        }
    }
}

// The previous test accepts whatever is not blank; this one pins the wording. The samples include
// accents, a line break, typographic quotes and both kinds of apostrophe, which parsing or
// conversion could damage. Markers such as [b], [p], [profile name] and __MAIL_ADDRESS__ must come
// out of the store unreplaced.
TEST(ShippedTexts, QuotedTextsStandWordForWord)
{
    kittest::loadShippedTexts();
    // Const is enough, as the test only reads. The texts have to be loaded by the line before,
    // because getText answers from what the store holds.
    const KDLanguage *store = KDLanguage::getInstance();
    // Spaces count. The disconnect text ends in one, which must survive loading, while "h / jour"
    // starts without one: put after a number it reads "2h / jour", as the quota list shows it.
    const struct
    {
        const char *group;
        const char *key;
        const char *text;
    } cases[] = {
        {"KDCommonStrings", "ids_OK", "OK"},
        {"KDCommonStrings", "ids_YES", "Oui"},
        {"KDCommonStrings", "ids_NO", "Non"},
        {"KDCommonStrings", "ids_CANCEL", "Annuler"},
        {"KDCommonStrings", "ids_oneHour", "1h / jour"},
        {"KDCommonStrings", "ids_hours", "h / jour"},
        {"KDCommonStrings", "ids_unlimitedHour", "illimitée"},
        {"KDCommonStrings", "ids_welcome", "Bienvenue dans votre Tutelio"},
        {"KDCommonStrings", "ids_systrayDisconnect", "Déconnecter "},
        {"KDCommonStrings", "ids_profileTeenagerDescription",
         "L'utilisateur navigue librement sur Internet à l'exception des catégories suivantes : "
         "[b]comportements à risque, sexe, violence, sites malveillants."},
        {"KDCommonStrings", "ids_technical_problem",
         "Un problème technique est survenu. Veuillez réessayer ultérieurement !"},
        {"KDNotificationPopUp", "labelTitle", "Tutelio"},
        {"KDNotificationPopUp", "labelWelcome", "Bienvenue au Tutelio"},
        {"KDNotificationPopUp", "pushButtonLink", "Ouvrir le Tutelio"},
        {"KDCommonScreen", "labelTitle", "Tutelio"},
        {"KDCommonScreen", "pushButtonClose", "Fermer"},
        {"KDChoiceProfileLevel", "labelInformation",
         "Le niveau de protection [profile level] est recommandé pour [profile name]. [p]Vous "
         "pouvez le modifier ci-dessous :"},
        {"KDParentUpdater", "labelApplicationInformation", "Version de l’application :"},
        {"KDParentUpdater", "btUninstall", "Désinstaller le Tutelio"},
        {"KDParentConfidentiality", "labelInformation",
         "Afin de nous aider à améliorer la qualité du produit de Tutelio, acceptez-vous que les "
         "données liées à son utilisation soient envoyées à nos services ?\n\nIl vous appartient "
         "d'informer le ou les utilisateurs de cette collecte."},
        {"KDFPMailCode", "labelDescription",
         "Nous venons d'envoyer un code de déblocage à l'adresse « __MAIL_ADDRESS__ », veuillez "
         "saisir ce code à 6 chiffres ci-dessous :"},
        {"KDChildAccount", "lineEditPassword", "●●●●●●●●●●●●●●●●●●●●"},
    };
    // The expected texts are UTF-8 bytes, where é takes two, so they go through fromUtf8; read as
    // Latin-1, "illimitée" would gain a character and never match. Group and key are printed on a
    // failure because the same wording can belong to two entries, as with the title in
    // KDNotificationPopUp and KDCommonScreen.
    for (const auto &c : cases)
        EXPECT_EQ(store->getText(c.group, c.key), QString::fromUtf8(c.text))
            << c.group << "/" << c.key;
}

} // namespace
