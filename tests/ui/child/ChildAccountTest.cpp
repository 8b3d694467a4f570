// The account tab inside the real settings host, against the service
// simulator on loopback: the layout by kind of profile, the name and password
// checks as the parent types, what a save sends and in which order, a refused
// save, the deletion through the container, and the typed password kept out
// of the log and the recorder.
#include "ChildTestSupport.h"
#include "KDChildAccount.h"
#include "KDLogLine.h"
#include "KDPushButton.h"
#include "KDRequestChangeLevel.h"
#include "KDRequestChangePassword.h"
#include "KDRequestChangeUserName.h"
#include "KDRequestEnableUser.h"
#include "KdPlatform.h"
#include "KdTestSupport.h"
#include "SimFixture.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <optional>

namespace {

using childtest::Answer;
using childtest::BoxAnswers;
using childtest::common;

constexpr int kParent = 1, kDefault = 2, kBound = 3, kMia = 5, kSalon = 6, kZoe = 8, kEte = 9,
              kZ = 10, kLeo = 11;

// Mia: pre-teenager with a password. Zoe: Child 3+ without one. Léo: a
// disabled teenager. Z keeps a one-character name from before.
kdsim::SimState family()
{
    kdsim::SimState state = kdsim::seedState();
    state.users.clear();
    kdsim::SimUser mia = kdsim::makeUser(kMia, u"Mia", 2, 0);
    kdsim::setPassword(mia, u"Mia-2015", 3);
    for (const kdsim::SimUser &user :
         {kdsim::makeUser(kParent, u"Parent", 7, KDUserInfo::FlagParent),
          kdsim::makeUser(kDefault, u"Profil par défaut", 4, KDUserInfo::FlagDefault),
          kdsim::makeUser(kBound, u"Poste du salon", 3, KDUserInfo::FlagBound, 1001), mia,
          kdsim::makeUser(kSalon, u"Salon", 4, 0), kdsim::makeUser(kZoe, u"Zoe", 1, 0),
          kdsim::makeUser(kEte, u"Été", 3, 0), kdsim::makeUser(kZ, u"Z", 3, 0),
          kdsim::makeUser(kLeo, u"Léo", 3, KDUserInfo::FlagDisabled)})
        state.users[user.id] = user;
    state.nextId = 12;
    return state;
}

// What the service received about one profile from this page, in order.
struct Sent
{
    std::vector<int> codes;
    std::optional<std::u16string> name;
    std::optional<int> level;
    std::optional<int> enabled;
    std::optional<std::u16string> password; // compared, never printed
};

struct LayoutCase
{
    int id;
    const char *name;
    bool editor;   // delete button, protection switch and their caption
    bool editable; // the name field
    bool password;
    bool chooser;
    bool enabled; // the fields and the chooser take input
};

struct SaveCase
{
    const char *what;
    int id;
    const char16_t *name; // typed when set
    int level;            // chosen when not 0
    const char16_t *password;
    bool toggle;
    std::vector<int> codes;
    Sent expected;
};

class ChildAccount : public childtest::HostTest
{
protected:
    kdsim::SimState family() const override { return ::family(); }
    void hostOpened() override
    {
        page = dynamic_cast<KDChildAccount *>(container->page(KDChildSettings::TabAccount));
        ASSERT_TRUE(page);
    }

    // Shows the child on the account tab, the cache read anew from the
    // service's present state.
    void openChild(int id)
    {
        ASSERT_TRUE(KDDataManager::instance()->importData());
        ASSERT_TRUE(host->showChild(uint32_t(id)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        click(kdtest::child<KDPushButton>(container, "btParametres"));
        ASSERT_TRUE(page->isVisible());
        model.clearLog();
    }
    void restart(int id)
    {
        model.setState(::family());
        openChild(id);
    }

    static void click(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton); }
    template<typename T = QWidget>
    T *child(const char *name) const
    {
        return kdtest::child<T>(page, QLatin1String(name));
    }
    QLineEdit *nameField() const { return child<QLineEdit>("lineEditName"); }
    QLineEdit *passwordField() const { return child<QLineEdit>("lineEditPassword"); }
    QString nameError() const
    {
        auto *label = child<QLabel>("labelLevelName");
        return label->isVisible() ? label->text() : QString();
    }
    QString passwordCheck() const
    {
        auto *label = child<QLabel>("labelLevel");
        return label->isVisible() ? label->text() : QString();
    }
    void typeInto(QLineEdit *field, const QString &text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        // The test's key events carry ASCII only; other letters are pasted.
        bool ascii = true;
        for (QChar unit : text)
            ascii = ascii && unit.unicode() < 0x80;
        if (ascii)
            QTest::keyClicks(field, text);
        else
            field->insert(text);
    }
    void chooseLevel(int level)
    {
        auto *combo = kdtest::child<QComboBox>(page, "comboBoxProfileList");
        ASSERT_TRUE(combo);
        const int index = combo->findData(level);
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
    }
    // Back from the activity tab after a save: the reloaded page has nothing
    // to ask about (a box would be a fault; "Non" closes it).
    QStringList backToTheTab()
    {
        BoxAnswers boxes({Answer::No});
        click(kdtest::child<KDPushButton>(container, "btParametres"));
        return boxes.messages;
    }
    // Leaves the tab for the activity tab, answering the boxes in turn.
    QStringList leave(std::vector<Answer> answers)
    {
        BoxAnswers boxes(std::move(answers));
        click(kdtest::child<KDPushButton>(container, "btActivite"));
        return boxes.messages;
    }
    template<typename Request>
    static std::unique_ptr<Request> parsed(const kdsim::SimRequest &request)
    {
        auto message = std::make_unique<Request>();
        EXPECT_EQ(message->fromByteArray(request.raw.constData(), uint32_t(request.raw.size())), 0);
        return message;
    }
    Sent sentFor(int id) const
    {
        Sent sent;
        for (const kdsim::SimRequest &request : model.requests()) {
            if (request.userId != id || request.code < 113 || request.code > 117)
                continue;
            sent.codes.push_back(request.code);
            if (request.code == KDRequestChangeUserName::Code)
                sent.name = parsed<KDRequestChangeUserName>(request)->getName();
            else if (request.code == KDRequestChangeLevel::Code)
                sent.level = parsed<KDRequestChangeLevel>(request)->getLevel();
            else if (request.code == KDRequestEnableUser::Code)
                sent.enabled = parsed<KDRequestEnableUser>(request)->getEnabled();
            else if (request.code == KDRequestChangePassword::Code)
                sent.password = parsed<KDRequestChangePassword>(request)->getPassword();
        }
        return sent;
    }
    // Codes received after the first request `code`.
    std::vector<int> codesAfter(int code) const
    {
        std::vector<int> after;
        bool seen = false;
        for (const kdsim::SimRequest &request : model.requests()) {
            if (seen)
                after.push_back(request.code);
            seen = seen || request.code == code;
        }
        return after;
    }

    void checkLayout(const LayoutCase &c)
    {
        SCOPED_TRACE(c.name);
        openChild(c.id);
        EXPECT_EQ(nameField()->text(), QString::fromUtf8(c.name));
        for (const char *name :
             {"pushButtonDelete", "pushButtonProtection", "labelEdit", "labelTitle"})
            EXPECT_EQ(child(name)->isVisible(), c.editor) << name;
        EXPECT_EQ(!nameField()->isReadOnly() && nameField()->isEnabled(), c.editable);
        EXPECT_EQ(passwordField()->isVisible(), c.password);
        EXPECT_EQ(child("labelPassword")->isVisible(), c.password);
        EXPECT_FALSE(child("pushButtonShowPassword")->isVisible());
        EXPECT_EQ(child("widgetProfileSelection")->isVisible(), c.chooser);
        EXPECT_EQ(kdtest::child<QComboBox>(page, "comboBoxProfileList")->isEnabled(), c.enabled);
        EXPECT_TRUE(nameError().isEmpty());
        EXPECT_FALSE(page->isDataChanged());
        EXPECT_TRUE(page->isDataComplete());
        EXPECT_TRUE(page->isDataValid());
    }
    // Each save leaves the tab with "Oui"; the service then holds what the
    // page showed and the reloaded page sees no change.
    void checkSave(const SaveCase &c)
    {
        SCOPED_TRACE(c.what);
        restart(c.id);
        if (c.toggle)
            click(child("pushButtonProtection"));
        if (c.name)
            typeInto(nameField(), QString::fromStdU16String(c.name));
        if (c.level)
            chooseLevel(c.level);
        if (c.level == KD::LevelChild) {
            EXPECT_FALSE(passwordField()->isVisible());
        }
        if (c.password)
            typeInto(passwordField(), QString::fromStdU16String(c.password));

        // A second answer closes an unexpected failure box instead of hanging.
        const QStringList boxes = leave({Answer::Yes, Answer::Yes});
        EXPECT_EQ(boxes.size(), c.codes.empty() ? 0 : 1);
        const Sent sent = sentFor(c.id);
        EXPECT_EQ(sent.codes, c.codes);
        EXPECT_EQ(sent.name, c.expected.name);
        EXPECT_EQ(sent.level, c.expected.level);
        EXPECT_EQ(sent.enabled, c.expected.enabled);
        EXPECT_TRUE(sent.password == c.expected.password);
        if (sent.password) { // the cache reads the new password back
            EXPECT_FALSE(codesAfter(KDRequestChangePassword::Code).empty());
        }

        const std::optional<kdsim::SimUser> stored = model.user(c.id);
        ASSERT_TRUE(stored);
        if (c.expected.name) {
            EXPECT_TRUE(stored->name == *c.expected.name);
        }
        if (c.expected.level) {
            EXPECT_EQ(int(stored->level), *c.expected.level);
        }
        if (c.expected.enabled) {
            EXPECT_EQ((stored->flags & KDUserInfo::FlagDisabled) == 0, *c.expected.enabled == 1);
        }
        EXPECT_TRUE(backToTheTab().isEmpty());
        EXPECT_FALSE(page->isDataChanged());
        if (!c.codes.empty()) { // a save reloads the page; no change leaves it as typed
            EXPECT_TRUE(passwordField()->text().isEmpty());
            EXPECT_EQ(nameField()->text(), QString::fromStdU16String(stored->name));
        }
    }

    KDChildAccount *page = nullptr;
};

TEST_F(ChildAccount, TheLayoutOfTheFixedProfiles)
{
    const LayoutCase cases[] = {
        {kDefault, "Profil par défaut", false, false, false, true, true},
        {kBound, "Poste du salon", true, false, false, true, true},
        {kParent, "Parent", false, false, false, false, true},
    };
    for (const LayoutCase &c : cases)
        checkLayout(c);
}

TEST_F(ChildAccount, TheLayoutOfTheChildren)
{
    const LayoutCase cases[] = {
        {kZoe, "Zoe", true, true, false, true, true},
        {kMia, "Mia", true, true, true, true, true},
        {kLeo, "Léo", true, false, true, true, false},
    };
    for (const LayoutCase &c : cases)
        checkLayout(c);
    EXPECT_EQ(child<QLabel>("labelName")->text(), QStringLiteral("Nom de l'utilisateur"));
    EXPECT_EQ(child<QPushButton>("pushButtonDelete")->text(),
              QStringLiteral("Supprimez l'utilisateur"));
    EXPECT_FALSE(child("lineEditConfirmPassword")->isVisible());
    EXPECT_FALSE(child("labelPersonalTitle")->isVisible());
}

// The account tab compares every letter without case, accented ones too (the
// wizard folds A to Z only), and counts the parent and the default profile.
TEST_F(ChildAccount, NameRulesAsTheParentTypes)
{
    struct Case
    {
        int id;
        const char *typed;
        const char *key; // nullptr: accepted
    };
    const Case cases[] = {
        {kMia, "SALON", "ids_nameExisted"},
        {kMia, "salon", "ids_nameExisted"},
        {kMia, "été", "ids_nameExisted"},
        {kMia, "parent", "ids_nameExisted"},
        {kMia, "profil PAR défaut", "ids_nameExisted"},
        {kMia, "A", "ids_nameTooShort"},
        {kMia, "", "ids_cannotEmpty"},
        {kMia, "Mia/2", "ids_nameIncorrect"},
        {kMia, "Lina", nullptr},
        {kMia, "MIA", nullptr},
        {kZ, "Z", nullptr}, // a one-character name kept from before
        {kZ, "Y", "ids_nameTooShort"},
    };
    int shown = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        if (shown != c.id)
            openChild(c.id);
        shown = c.id;
        typeInto(nameField(), QString::fromUtf8(c.typed));
        EXPECT_EQ(page->isDataValid(), c.key == nullptr);
        EXPECT_EQ(nameError(), c.key ? common(c.key) : QString());
        EXPECT_EQ(child("labelBorderName")->isVisible(), c.key != nullptr);
    }

    // Double spaces are accepted and written back single.
    typeInto(nameField(), QStringLiteral("  Petit   Chat "));
    EXPECT_TRUE(page->isDataValid());
    EXPECT_EQ(nameField()->text(), QStringLiteral("Petit Chat"));

    // A refused name asks to complete or cancel; completing keeps the tab
    // and sends nothing.
    typeInto(nameField(), QStringLiteral("SALON"));
    const QStringList boxes = leave({Answer::Yes});
    EXPECT_EQ(boxes, QStringList{common("ids_incorrectWhenPass")});
    EXPECT_EQ(container->currentTab(), int(KDChildSettings::TabAccount));
    EXPECT_EQ(nameField()->text(), QStringLiteral("SALON"));
    EXPECT_TRUE(sentFor(kZ).codes.empty());
}

// Names kept by the service with blanks around them: the page compares them
// as it compares what the parent types, so leaving the untouched tab asks
// nothing, and a name kept as "Salon " is still taken by "salon".
TEST_F(ChildAccount, StoredNamesWithBlanksCompareAsTyped)
{
    kdsim::SimState state = ::family();
    state.users[kSalon].name = u"Salon ";
    state.users[kMia].name = u" Mia  ";
    model.setState(state);
    openChild(kMia);
    EXPECT_FALSE(page->isDataChanged());
    EXPECT_EQ(leave({}), QStringList()) << "no question about an untouched tab";
    EXPECT_EQ(container->currentTab(), int(KDChildSettings::TabActivity));

    EXPECT_EQ(backToTheTab(), QStringList());
    typeInto(nameField(), QStringLiteral("salon"));
    EXPECT_FALSE(page->isDataValid());
    EXPECT_EQ(nameError(), common("ids_nameExisted"));
}

TEST_F(ChildAccount, PasswordChecksAndTheRequiredPassword)
{
    openChild(kMia);
    struct Case
    {
        const char *typed;
        const char *key;
        bool valid;
        bool changed;
    };
    const Case cases[] = {
        {"abc", "ids_passwordTooShort", false, true},
        {"ab cd", "ids_passwordLoginIncorrect", false, true},
        {"abcd", "ids_passwordLow", true, true},
        {"abcdef", "ids_passwordAverage", true, true},
        {"abcdefghij", "ids_passwordStrong", true, true},
        // Spaces alone are refused on sight but are no password at all.
        {"   ", "ids_passwordLoginIncorrect", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(passwordField(), QString::fromUtf8(c.typed));
        EXPECT_EQ(passwordCheck(), common(c.key));
        EXPECT_TRUE(child("pushButtonShowPassword")->isVisible());
        EXPECT_TRUE(child("labelBorderPassword")->isVisible());
        EXPECT_EQ(page->isDataValid(), c.valid);
        EXPECT_EQ(page->isDataChanged(), c.changed);
    }
    typeInto(passwordField(), QString());
    EXPECT_FALSE(child("pushButtonShowPassword")->isVisible());
    EXPECT_TRUE(passwordCheck().isEmpty());
    EXPECT_FALSE(page->isDataChanged());

    // A Child 3+ profile given a level with a password must get one.
    openChild(kZoe);
    EXPECT_FALSE(passwordField()->isVisible());
    chooseLevel(KD::LevelPreTeenager);
    EXPECT_TRUE(passwordField()->isVisible());
    EXPECT_EQ(passwordField()->placeholderText(), common("ids_requiredPassword"));
    EXPECT_TRUE(page->isDataChanged());
    EXPECT_FALSE(page->isDataComplete());
    EXPECT_EQ(leave({Answer::Yes}), QStringList{common("ids_incompleteWhenPass")});
    EXPECT_EQ(container->currentTab(), int(KDChildSettings::TabAccount));
    EXPECT_TRUE(sentFor(kZoe).codes.empty());
    chooseLevel(KD::LevelChild);
    EXPECT_FALSE(passwordField()->isVisible());
    EXPECT_TRUE(page->isDataComplete());
    EXPECT_FALSE(page->isDataChanged());
}

TEST_F(ChildAccount, SaveSendsARename)
{
    const SaveCase cases[] = {
        {"rename", kMia, u"Lina", 0, nullptr, false, {115}, {{}, u"Lina", {}, {}, {}}},
        {"double spaces",
         kMia,
         u"Petit  Chat",
         0,
         nullptr,
         false,
         {115},
         {{}, u"Petit Chat", {}, {}, {}}},
        {"case only", kMia, u"MIA", 0, nullptr, false, {}, {}},
    };
    for (const SaveCase &c : cases)
        checkSave(c);
}

TEST_F(ChildAccount, SaveSendsTheLevelThenThePassword)
{
    checkSave({"Child 3+ to teenager",
               kZoe,
               nullptr,
               3,
               u"abcd",
               false,
               {117, 116},
               {{}, {}, 3, {}, u"abcd"}});
}

// A Child 3+ profile keeps no password: every save of one clears it.
TEST_F(ChildAccount, SavingAChild3PlusProfileClearsItsPassword)
{
    const SaveCase cases[] = {
        {"Child 3+ rename", kZoe, u"Zoé", 0, nullptr, false, {115, 116}, {{}, u"Zoé", {}, {}, u""}},
        {"to Child 3+", kMia, nullptr, 1, nullptr, false, {117, 116}, {{}, {}, 1, {}, u""}},
    };
    for (const SaveCase &c : cases)
        checkSave(c);
}

TEST_F(ChildAccount, SaveSendsTheProtectionSwitch)
{
    const SaveCase cases[] = {
        {"disable", kMia, nullptr, 0, nullptr, true, {114}, {{}, {}, {}, 0, {}}},
        {"enable", kLeo, nullptr, 0, nullptr, true, {114}, {{}, {}, {}, 1, {}}},
    };
    for (const SaveCase &c : cases)
        checkSave(c);
}

TEST_F(ChildAccount, ARefusedSaveShowsOneBoxAndTheStoredStateAgain)
{
    openChild(kMia);
    model.addFault(KDRequestChangeLevel::Code, kdsim::SimFault::False);
    typeInto(nameField(), QStringLiteral("Lina"));
    chooseLevel(KD::LevelTeenager);

    const QStringList boxes = leave({Answer::Yes, Answer::Yes});
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[1], common("ids_technical_problem"));
    // What went through stays done; the page shows what the service holds.
    EXPECT_EQ(sentFor(kMia).codes, (std::vector<int>{115, 117}));
    EXPECT_EQ(int(model.user(kMia)->level), 2);
    EXPECT_TRUE(backToTheTab().isEmpty());
    EXPECT_EQ(nameField()->text(), QStringLiteral("Lina"));
    EXPECT_EQ(kdtest::child<QComboBox>(page, "comboBoxProfileList")->currentData().toInt(), 2);
    EXPECT_FALSE(page->isDataChanged());
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ChildAccount, DeleteAsksThenSendsTheRequest)
{
    openChild(kMia);
    {
        BoxAnswers boxes({Answer::No});
        click(child("pushButtonDelete"));
        EXPECT_EQ(boxes.messages, QStringList{common("ids_confirmDeleteProfile")});
    }
    EXPECT_EQ(model.count(113), 0);
    EXPECT_TRUE(host->isVisible());

    BoxAnswers boxes({Answer::Yes});
    click(child("pushButtonDelete"));
    EXPECT_EQ(boxes.messages, QStringList{common("ids_confirmDeleteProfile")});
    EXPECT_EQ(model.count(113, kMia), 1);
    EXPECT_FALSE(model.user(kMia));
    KDUserInfo info;
    EXPECT_FALSE(KDDataManager::instance()->getUserInfo(kMia, info));
}

// Passwords typed on the tab, whether refused or sent, never reach the log,
// the recorder or the test's output, in UTF-8 or UTF-16LE.
TEST_F(ChildAccount, TypedPasswordsStayOutOfTheLogAndTheRecorder)
{
    kdtest::LogCapture capture;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const QStringList secrets = {QStringLiteral("Zq9 refus"), QStringLiteral("Yv7-petite")};

    openChild(kZoe);
    chooseLevel(KD::LevelTeenager);
    typeInto(passwordField(), secrets[0]);
    page->isDataValid();
    page->checkAndFocusIncorrectFields();
    typeInto(passwordField(), secrets[1]);
    ASSERT_EQ(leave({Answer::Yes, Answer::Yes}).size(), 1);
    EXPECT_EQ(model.count(KDRequestChangePassword::Code), 1);

    const std::string output
        = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    const QByteArray log = capture.text();
    ASSERT_FALSE(log.isEmpty());
    const QByteArray recorded = childtest::recorderBytes();
    ASSERT_FALSE(recorded.isEmpty());
    childtest::expectSecretsAbsent(
        secrets,
        {{"log", log}, {"recorder", recorded}, {"output", QByteArray::fromStdString(output)}});
}

} // namespace
