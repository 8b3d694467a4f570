// Every screen of the parent's pages writes an entry and an exit line for
// its operations: each gesture below leaves its "IN" and "OUT" lines, in
// pairs, whatever way the operation ends.
#include "KDFPMailCode.h"
#include "KDFPSecretQuestion.h"
#include "KDFPSecuritySelection.h"
#include "KDNewPassword.h"
#include "KDParentConfidentiality.h"
#include "KDParentEditor.h"
#include "KDParentSettings.h"
#include "KDParentUpdater.h"
#include "RecoveryTestSupport.h"

#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Plays a list of gestures on each screen and checks the trace lines they add to the log. The
// log's size is noted before a row runs and only the text after it is read, so a row is judged by
// its own lines. Entries and exits are then counted per operation, and each count must be back at
// zero when the row is done. The fixture also changes the editor's default tick for the whole
// suite and resets the updater's state after each test, since both outlive the screens.
class TraceLines : public recoverytest::RecoveryTest
{
protected:
    static void SetUpTestSuite()
    {
        RecoveryTest::SetUpTestSuite();
        // With an hour per tick no countdown moves on while the test runs. The default is static
        // and would stay for later suites, so TearDownTestSuite puts DefaultTick back.
        KDParentEditor::setDefaultCountDownTick(std::chrono::hours(1));
    }
    static void TearDownTestSuite()
    {
        KDParentEditor::setDefaultCountDownTick(KDParentEditor::DefaultTick);
    }
    void TearDown() override
    {
        // The call names no page: the state it resets lives outside the pages and would otherwise
        // reach the next test.
        KD::testing::resetUpdaterState();
        RecoveryTest::TearDown();
    }
};

void click(QWidget &screen, const char *name)
{
    auto *button = kdtest::child<QPushButton>(&screen, name);
    // A fatal check in a helper leaves only the helper. The gestures after it still run, but no
    // click is sent to a null button.
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

void invoke(QObject &screen, const char *slot)
{
    // The slot is looked up by name at run time, so a renamed slot fails here and not in the
    // build. The direct connection runs it before the call returns, which puts its lines in the
    // log before the row is read.
    ASSERT_TRUE(QMetaObject::invokeMethod(&screen, slot, Qt::DirectConnection)) << slot;
}

struct Row
{
    const char *screen;
    // The screen is created and destroyed inside the function, so the lines of its constructor
    // fall into the part of the log that belongs to the row.
    std::function<void()> gestures;
    QStringList operations; // each must write its pair
};

TEST_F(TraceLines, EachScreenWritesInAndOutPairsForItsOperations)
{
    setParent(u"Ville natale ?", u"Lyon", u"parent@example.org");
    const std::vector<Row> rows = {
        {"KDParentSettings",
         [] {
             // The expected list also holds resetData, which no gesture calls by name: its lines
             // have to come from inside one of the other calls.
             KDParentSettings settings;
             settings.loadData();
             settings.isDataChanged();
             settings.confirmSavingData();
             invoke(settings, "widgetUpdaterClick");
             invoke(settings, "widgetConfidentialityClick");
             invoke(settings, "widgetEditorClick");
             settings.activateAllWindows();
             settings.showUpdateProgress(420, u"");
             settings.showCheckUpdateStatus(3, u"");
         },
         {"KDParentSettings::KDParentSettings", "KDParentSettings::loadData",
          "KDParentSettings::resetData", "KDParentSettings::isDataChanged",
          "KDParentSettings::confirmSavingData", "KDParentSettings::widgetUpdaterClick",
          "KDParentSettings::widgetConfidentialityClick", "KDParentSettings::widgetEditorClick",
          "KDParentSettings::activateAllWindows", "KDParentSettings::showUpdateProgress",
          "KDParentSettings::showCheckUpdateStatus"}},
        {"KDParentConfidentiality",
         [] {
             KDParentConfidentiality page;
             page.loadData();
             click(page, "pushButtonActivation");
             page.isDataChanged();
             page.submitData();
         },
         {"KDParentConfidentiality::KDParentConfidentiality", "KDParentConfidentiality::loadData",
          "KDParentConfidentiality::on_pushButtonActivation_clicked",
          "KDParentConfidentiality::isDataChanged", "KDParentConfidentiality::submitData"}},
        {"KDNewPassword",
         [] {
             KDNewPassword page;
             page.setColors(1, 10);
             page.setFieldsDisabled(true);
             page.resetFields();
         },
         {"KDNewPassword::KDNewPassword", "KDNewPassword::setColors",
          "KDNewPassword::setFieldsDisabled", "KDNewPassword::resetFields"}},
        {"SecuritySelection",
         [] {
             KD::FP::SecuritySelection page;
             click(page, "pushButtonMail");
             click(page, "pushButtonQuestion");
             page.selectEmailMethod(QPoint());
             page.selectQuestionAnswerMethod(QPoint());
         },
         {"SecuritySelection::SecuritySelection", "SecuritySelection::on_pushButtonMail_clicked",
          "SecuritySelection::on_pushButtonQuestion_clicked",
          "SecuritySelection::selectEmailMethod", "SecuritySelection::selectQuestionAnswerMethod"}},
        {"SecretQuestion",
         [] {
             KD::FP::SecretQuestion page;
             page.checkAnswer(); // refused: the early way out writes its exit too
             page.clearAnswer();
         },
         {"SecretQuestion::SecretQuestion", "SecretQuestion::checkAnswer",
          "SecretQuestion::clearAnswer"}},
        {"MailCode",
         [] {
             KD::FP::MailCode page;
             page.isValidCode();
             page.showCodeError(true);
             page.clearCode();
         },
         {"MailCode::MailCode", "MailCode::isValidCode", "MailCode::showCodeError",
          "MailCode::clearCode"}},
        {"KDParentUpdater",
         [] {
             KDParentUpdater page;
             page.showCheckUpdateStatus(3, u"");
             page.showUpdateProgress(422, u"");
             page.requestDownloadUpdate();
             click(page, "btCheckUpdate");
         },
         {"KDParentUpdater::KDParentUpdater", "KDParentUpdater::showCheckUpdateStatus",
          "KDParentUpdater::showUpdateProgress", "KDParentUpdater::requestDownloadUpdate",
          "KDParentUpdater::on_btCheckUpdate_clicked"}},
    };

    // Only the lines of these screens count: other layers keep their own.
    QStringList screens;
    // The names are gathered from all rows first, so a line that one listed screen writes during
    // another's gestures must be paired as well.
    for (const Row &row : rows)
        screens << QLatin1String(row.screen);
    // For "[TRACE] MailCode::clearCode IN" the groups are "MailCode::clearCode", "MailCode" and
    // "IN". Text before the tag is free, but the line must end after IN or OUT. A name with one
    // more "::" in front does not match, so classes in a namespace are expected without it.
    static const QRegularExpression traced(QStringLiteral("\\[TRACE\\] ((\\w+)::\\w+) (IN|OUT)$"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.screen);
        const int before = log().size();
        row.gestures();
        // The log is cut as bytes and decoded afterwards: the noted size is a byte count and would
        // not fit a decoded text with accented letters.
        const QString written = QString::fromUtf8(log().mid(before));
        QMap<QString, int> open; // IN minus OUT per operation, never below 0
        // An operation that never ran and one whose lines all paired up both end at 0 in the other
        // map; this second count tells them apart.
        QMap<QString, int> entered;
        for (const QString &line : written.split(QStringLiteral("\r\n"))) {
            const QRegularExpressionMatch match = traced.match(line);
            if (!match.hasMatch() || !screens.contains(match.captured(2)))
                continue;
            const QString operation = match.captured(1);
            if (match.captured(3) == QLatin1String("IN")) {
                ++open[operation];
                ++entered[operation];
            } else {
                // An exit written before its entry would still add up to zero at the end, so the
                // order is checked here. A stray exit is counted all the same, leaves -1 and is
                // reported again below.
                EXPECT_GT(open[operation], 0) << "exit without entry: " << operation.toStdString();
                --open[operation];
            }
        }
        for (const QString &operation : row.operations)
            EXPECT_GT(entered.value(operation), 0) << "no entry line: " << operation.toStdString();
        // This goes through all operations seen, including those the row does not list.
        for (auto it = open.cbegin(); it != open.cend(); ++it)
            EXPECT_EQ(it.value(), 0) << "entry without exit: " << it.key().toStdString();
    }
}

} // namespace
