// The site report dialog against the web-service stand-in: the exact POST to
// "/blockurl.php" (its body in the request's code page, dated by the
// dialog's clock, naming the machine by its derived identifier), the inputs
// refused with nothing sent, the thank-you box whatever the service answers,
// and the keys and closes the dialog refuses.
#include "KDLineEdit.h"
#include "KDPushButton.h"
#include "KDReportAdd.h"
#include "KDTitleBar.h"
#include "KDWinRegistry.h"
#include "KdTestSupport.h"
#include "RecoveryTestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTextCodec>

namespace {

using childtest::Answer;
using childtest::BoxAnswers;
using kdsim::ScriptedResponse;

class ReportAdd : public recoverytest::RecoveryTest
{
protected:
    void SetUp() override
    {
        RecoveryTest::SetUp();
        dialog = std::make_unique<KDReportAdd>();
        dialog->setClock([] { return QDate(2026, 3, 9); });
        address = kdtest::child<KDLineEdit>(dialog, "lineEditPassword");
        categories = kdtest::child<QComboBox>(dialog, "comboBoxUser");
        ASSERT_TRUE(address && categories);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    void choose(const QString &label) { categories->setCurrentIndex(categories->findText(label)); }

    // Presses OK, answers the box it shows and returns that box's message.
    QString pressOk()
    {
        BoxAnswers boxes({Answer::Yes});
        QTest::mouseClick(kdtest::child<KDPushButton>(dialog, "pushButtonOK"), Qt::LeftButton);
        return boxes.messages.value(0);
    }

    static QString machineId() { return QString::fromStdString(KD::WinHelper::getMachineGuid()); }

    std::unique_ptr<KDReportAdd> dialog;
    KDLineEdit *address = nullptr;
    QComboBox *categories = nullptr;
};

TEST_F(ReportAdd, PostsOneJsonTextInTheRequestsCodePage)
{
    address->setText(QStringLiteral("jeux-vidéo.example.fr/page"));
    choose(QStringLiteral("Santé et médecine"));
    EXPECT_EQ(pressOk(), QStringLiteral("Merci de signaler l'URL !"));

    const auto requests = web.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/blockurl.php");
    EXPECT_EQ(requests[0].header("Content-Type"), "text/plain");
    // Windows-1252: é is the one byte E9.
    const std::string expected
        = "{\"iduser\": \"" + machineId().toStdString()
          + "\", \"date\": \"09.03.2026\", \"url\": \"jeux-vid\xE9o.example.fr/"
            "page\", \"category\": \"Sant\xE9 et m\xE9"
            "decine\"}";
    EXPECT_EQ(requests[0].body, expected);

    // The machine is named by the program's own derivation, never by the
    // system's raw id.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$"))
                    .match(machineId())
                    .hasMatch());
    const QByteArray rawId = kdtest::readFile(QStringLiteral("/etc/machine-id")).trimmed();
    if (!rawId.isEmpty()) {
        EXPECT_EQ(requests[0].body.find(rawId.toStdString()), std::string::npos);
    }

    // Hidden with its address cleared; the category stays for the next time.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(address->text(), QString());
    EXPECT_EQ(categories->currentText(), QStringLiteral("Santé et médecine"));
    EXPECT_TRUE(log().contains("Send request result: 0"));
}

TEST_F(ReportAdd, EveryValueStaysOneJsonString)
{
    const QString typed = QStringLiteral("  a\"b\\c\td 日本 ");
    address->setText(typed);
    choose(QStringLiteral("Général"));
    pressOk();
    const auto requests = web.requests();
    ASSERT_EQ(requests.size(), 1u);
    const QString body = QTextCodec::codecForName("windows-1252")
                             ->toUnicode(QByteArray::fromStdString(requests[0].body));
    EXPECT_TRUE(body.contains(QStringLiteral("\\u65e5\\u672c"))) << "not lost to the code page";
    QJsonParseError error{};
    const QJsonObject object = QJsonDocument::fromJson(body.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(object.keys(), (QStringList{"category", "date", "iduser", "url"}));
    EXPECT_EQ(object.value("url").toString(), typed) << "sent as typed, blanks included";
    EXPECT_EQ(object.value("category").toString(), QStringLiteral("Général"));
}

TEST_F(ReportAdd, RefusedInputsSendNothingAndKeepTheirField)
{
    struct Case
    {
        const char *name;
        QString address;
        QString category;
        QString message;
        const char *focus;
    };
    const QString health = QStringLiteral("Santé et médecine");
    // What the body holds besides the address: 53 characters of its
    // template, the machine, the date and the category.
    const int room = KDReportAdd::MaxBodyLength - 53 - machineId().size() - 10 - health.size();
    const QString fits(room, QLatin1Char('a'));
    const Case cases[] = {
        {"no address", QString(), health, QStringLiteral("Merci de entrer l'adresse un site !"),
         "lineEditPassword"},
        {"no category", QStringLiteral("exemple.fr"), QString(),
         QStringLiteral("Merci de choisir une catégorie !"), "comboBoxUser"},
        {"too long", fits + QStringLiteral("a"), health,
         QStringLiteral("L'adresse du site est trop longue !"), "lineEditPassword"},
        {"too long once escaped", fits.left(room - 1) + QStringLiteral("\""), health,
         QStringLiteral("L'adresse du site est trop longue !"), "lineEditPassword"},
    };
    for (const Case &c : cases) {
        address->setText(c.address);
        categories->setCurrentIndex(c.category.isEmpty() ? 0 : categories->findText(c.category));
        EXPECT_EQ(pressOk(), c.message) << c.name;
        EXPECT_TRUE(dialog->isVisible()) << c.name;
        EXPECT_EQ(address->text(), c.address) << c.name;
        ASSERT_TRUE(dialog->focusWidget()) << c.name;
        EXPECT_EQ(dialog->focusWidget()->objectName(), QLatin1String(c.focus)) << c.name;
    }
    EXPECT_EQ(web.requestCount(), 0u);

    // The longest address that fits is sent whole.
    address->setText(fits);
    choose(health);
    pressOk();
    ASSERT_EQ(web.requestCount(), 1u);
    EXPECT_EQ(QString::fromStdString(web.requests()[0].body).size(), KDReportAdd::MaxBodyLength);
}

TEST_F(ReportAdd, ThanksWhateverTheServiceAnswers)
{
    kdtest::SleepRecorder sleeps; // the client's pauses between attempts
    web.script(ScriptedResponse::text(500, "busy"));
    address->setText(QStringLiteral("exemple.fr"));
    choose(QStringLiteral("Général"));
    EXPECT_EQ(pressOk(), QStringLiteral("Merci de signaler l'URL !"));
    EXPECT_EQ(web.requestCount(), 1u);

    web.stop(); // nothing listens any more: the connection is refused
    dialog->show();
    address->setText(QStringLiteral("exemple.fr"));
    EXPECT_EQ(pressOk(), QStringLiteral("Merci de signaler l'URL !"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(log().contains("Send request result: -"));
}

TEST_F(ReportAdd, CategoryListAndTheKeysTheDialogRefuses)
{
    EXPECT_EQ(categories->itemText(0), QStringLiteral("Choisissez une catégorie"));
    EXPECT_EQ(categories->itemData(0).toString(), QStringLiteral("0"));
    EXPECT_EQ(categories->currentIndex(), 0);
    QStringList labels;
    for (int i = 1; i < categories->count(); ++i) {
        const QString name = categories->itemData(i).toString();
        EXPECT_NE(name, QStringLiteral("UNDEFINED"));
        EXPECT_NE(name, QStringLiteral("UNKNOWN"));
        EXPECT_NE(name, QStringLiteral("PARENT_SOCIAL_NETWORK")) << "the group 114 is not offered";
        labels << categories->itemText(i);
    }
    EXPECT_GT(categories->findData(QStringLiteral("PARENT_VIOLENCE")), 0) << "group 113 is";
    QStringList sorted = labels;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(labels, sorted);

    // Escape empties the address and keeps the dialog; Return sends nothing;
    // a close request from the window system is refused.
    QTest::keyClicks(address, QStringLiteral("exemple.fr"));
    choose(QStringLiteral("Général"));
    QTest::keyClick(address, Qt::Key_Return);
    EXPECT_EQ(web.requestCount(), 0u);
    QTest::keyClick(address, Qt::Key_Escape);
    EXPECT_EQ(address->text(), QString());
    EXPECT_FALSE(dialog->close());
    EXPECT_TRUE(dialog->isVisible());

    // Its own close button hides it and clears the address.
    address->setText(QStringLiteral("exemple.fr"));
    QTest::mouseClick(
        kdtest::child<QWidget>(kdtest::child<KDTitleBar>(dialog, "frameTitle"), "pushButtonClose"),
        Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(address->text(), QString());

    QSignalSpy shown(dialog.get(), &KDReportAdd::otherDialogShown);
    dialog->show();
    ASSERT_EQ(shown.count(), 1);
    EXPECT_FALSE(shown.at(0).at(0).toBool());
    EXPECT_EQ(dialog->focusWidget(), address);
}

} // namespace
