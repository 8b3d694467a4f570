/*
 * Drives one profile row through its setters and its delete button, then reads back what its
 * labels, its signal and a rendered picture show. The fixture holds the row by value and borrows
 * pointers to four of its children, found by object name. Name and text checks work on a row not
 * yet shown, while picture and click checks first wait until the window is exposed. Deleting opens
 * a modal box, so the reply has to be registered before the click.
 */
#include "ImageTestSupport.h"
#include "KDListWidgetItem.h"
#include "KDMessageBox.h"
#include "KdTestSupport.h"
#include "KitTestSupport.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ListWidgetItemTest : public ::testing::Test
{
protected:
    // The row is a member, so it is already built when this runs. A fatal failure here skips the
    // test body, which is why the tests use the four pointers unchecked.
    void SetUp() override
    {
        kittest::loadShippedTexts();
        userName = kdtest::child<QLabel>(&row, QStringLiteral("labelUserName"));
        profileName = kdtest::child<QLabel>(&row, QStringLiteral("labelProfileName"));
        status = kdtest::child<QLabel>(&row, QStringLiteral("labelProfileStatus"));
        remove = kdtest::child<QPushButton>(&row, QStringLiteral("pushButtonDelete"));
        ASSERT_TRUE(userName && profileName && status && remove);
    }

    KDListWidgetItem row;
    QLabel *userName = nullptr;
    QLabel *profileName = nullptr;
    QLabel *status = nullptr;
    QPushButton *remove = nullptr;
};

TEST_F(ListWidgetItemTest, RowStandsForAProfileOnceGivenOne)
{
    EXPECT_EQ(row.getProfileID(), -1);
    row.setProfileID(12);
    EXPECT_EQ(row.getProfileID(), 12);
    row.setProfileName(QStringLiteral("Enfant 6+"));
    row.setProfileStatus(QStringLiteral("Protection actuelle"));
    EXPECT_EQ(profileName->text(), "Enfant 6+");
    EXPECT_EQ(status->text(), "Protection actuelle");
}

TEST_F(ListWidgetItemTest, LongNamesAreShortenedToTheLabelsWidth)
{
    const QFontMetrics metrics(userName->font());
    const QString shortName = QStringLiteral("Léa");
    // A precondition rather than a result: with the font in use, the short name must fit with room
    // to spare.
    ASSERT_LT(metrics.horizontalAdvance(shortName), userName->width());
    row.setUserName(shortName);
    EXPECT_EQ(userName->text(), shortName);
    EXPECT_EQ(userName->toolTip(), shortName);
    EXPECT_EQ(row.getUserName(), shortName);

    const QString longName = QStringLiteral("Maximilien-Alexandre de la Tour");
    ASSERT_GE(metrics.horizontalAdvance(longName), userName->width());
    row.setUserName(longName);
    const QString shown = userName->text();
    EXPECT_TRUE(shown.endsWith("...")) << shown.toStdString();
    // Without its three dots the shown text must be a plain beginning of the name:
    // "Maximilien-A..." would have 15 characters, and its first 12 start the long name.
    EXPECT_TRUE(longName.startsWith(shown.left(shown.size() - 3)));
    EXPECT_LT(metrics.horizontalAdvance(shown), userName->width());
    EXPECT_EQ(userName->toolTip(), longName);
    EXPECT_EQ(row.getUserName(), longName) << "the full name is kept";
}

TEST_F(ListWidgetItemTest, BackgroundAndAvatarReallyShow)
{
    QTemporaryDir dir;
    QImage avatar(70, 70, QImage::Format_ARGB32);
    avatar.fill(QColor(243, 144, 38));
    const QString path = dir.filePath(QStringLiteral("avatar.png"));
    ASSERT_TRUE(avatar.save(path));
    row.setAvatar(path);
    // Taken through a window around the row, as a list shows it: a widget's
    // own picture would have its palette filled in whatever it paints.
    QWidget host;
    // The name in the selector keeps the white to the host. A bare rule would reach the row too
    // and hide whether it is see-through.
    host.setStyleSheet(QStringLiteral("QWidget#host{background-color: white;}"));
    host.setObjectName(QStringLiteral("host"));
    host.resize(row.size());
    // Done before show(), because a child added to a window already on screen stays hidden until
    // it is shown itself.
    row.setParent(&host);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const QImage picture = host.grab().toImage();
    // A widget deletes its children when destroyed, and row belongs to the fixture, so it must
    // leave host before host goes out of scope.
    row.setParent(nullptr);
    // The row is see-through: the list's colours show around its texts.
    EXPECT_EQ(QColor(picture.pixel(95, 40)), QColor(255, 255, 255)) << "what lies beneath";
    EXPECT_TRUE(kittest::imageAt(picture, path, QPoint(15, 4)));
}

TEST_F(ListWidgetItemTest, DisabledProfileGetsDimmedTexts)
{
    row.setUserName(QStringLiteral("Hugo"));
    row.setProfileName(QStringLiteral("Pré-adolescent 9+"));
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    const QImage before = row.grab().toImage();
    row.setBackgroundColor(QStringLiteral("rgb(237,237,237)"));
    for (QLabel *label : {userName, profileName, status})
        EXPECT_TRUE(label->styleSheet().contains("color:rgb(70,70,70)"))
            << label->objectName().toStdString();
    const QImage after = row.grab().toImage();
    EXPECT_EQ(after.pixel(10, 78), before.pixel(10, 78)) << "the background stays";
    EXPECT_EQ(QColor(after.pixel(200, 70)), QColor(0, 0, 0));
}

TEST_F(ListWidgetItemTest, DeletingAsksFirst)
{
    // isHidden() tells the button's own state even while the row is off screen; isVisible() would
    // be false then in either case.
    EXPECT_TRUE(remove->isHidden());
    row.setDeleteButtonVisible(true);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    EXPECT_TRUE(remove->isVisible());
    // One spy serves all rounds, so its count adds up: both refusals must leave it at 0 before Yes
    // takes it to 1.
    QSignalSpy deleted(&row, &KDListWidgetItem::deleteItem);

    const struct
    {
        const char *button;
        int emitted;
    } answers[] = {{"pushButtonNo", 0}, {"pushButtonClose", 0}, {"pushButtonYes", 1}};
    for (const auto &answer : answers) {
        QString question;
        // Registered first, since the box runs during the click below and the question is checked
        // as soon as that click returns.
        kittest::whenModalShown([&](QWidget *box) {
            question = kdtest::child<QLabel>(box, QStringLiteral("labelMain"))->text();
            QTest::mouseClick(kdtest::child<QPushButton>(box, QLatin1String(answer.button)),
                              Qt::LeftButton);
        });
        // The row's own button, pressed where it lies: nothing covers it.
        QTest::mouseClick(row.window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          remove->mapTo(&row, QPoint(10, 10)));
        EXPECT_EQ(question, "Êtes-vous sûr de vouloir supprimer ce profil?");
        EXPECT_EQ(deleted.count(), answer.emitted) << answer.button;
    }
}

} // namespace
