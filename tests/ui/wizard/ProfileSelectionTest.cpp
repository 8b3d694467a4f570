/*
 * Checks what the profile chooser reports and shows, whether its level is set by code or picked
 * with the mouse. The fixture loads the texts, builds a fresh chooser for each test and finds the
 * inner widgets by object name; the tests then call the setters or send clicks and read the
 * button, picture, description and list back. The last test does without the fixture, because it
 * must swap the shared language source before its chooser exists and put it back afterwards.
 */
#include "ChildTestSupport.h"
#include "KDProfileSelection.h"
#include "KdTestSupport.h"
#include "WizardTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ProfileSelectionTest : public ::testing::Test
{
protected:
    QPushButton *button()
    {
        return kdtest::child<QPushButton>(&chooser, "pushButtonCurrentProfile");
    }
    KDCustomComboBox *list()
    {
        return kdtest::child<KDCustomComboBox>(&chooser, "comboBoxProfileList");
    }
    QString imageStyle()
    {
        return kdtest::child<QLabel>(&chooser, "labelProfileImage")->styleSheet();
    }
    QString description()
    {
        return kdtest::child<QLabel>(&chooser, "labelProfileInformation")->text();
    }

    // The texts are loaded before the chooser reads them.
    bool prepared = (childtest::prepare(), true);
    // Members are initialised in declaration order, so moving this above prepared would build the
    // chooser before childtest::prepare() has run.
    KDProfileSelection chooser;
};

TEST_F(ProfileSelectionTest, ANewChooserShowsTheChildLevel)
{
    EXPECT_EQ(chooser.getProfileLevel(), KD::LevelChild);
    EXPECT_EQ(button()->text(), QStringLiteral("Petite enfance"));
    EXPECT_TRUE(imageStyle().contains(QLatin1String("url(:/images/ChildProfile.png)")));
    EXPECT_EQ(description(),
              QStringLiteral("L'utilisateur navigue uniquement sur des sites adaptés "
                             "aux tout-petits : <b>toutes les autres catégories "
                             "sont bloquées."));
    // The six levels a parent can give, in the list's order; never the parent's.
    QStringList texts;
    // Joins each text with its item data, since row and level differ: "Enfance" sits in row 1 but
    // carries level 5.
    for (int i = 0; i < list()->count(); ++i)
        texts << list()->itemText(i) + QLatin1Char('=') + list()->itemData(i).toString();
    EXPECT_EQ(texts, (QStringList{"Petite enfance=1", "Enfance=5", "Pré-adolescent=2",
                                  "Adolescent=3", "Adulte=4", "Personnalisé=6"}));
}

TEST_F(ProfileSelectionTest, SetProfileLevelSignalsOnlyAChangeOfItem)
{
    int changes = 0;
    // A connection without a receiver object runs the lambda directly, so the count is up to date
    // as soon as setProfileLevel() returns.
    QObject::connect(&chooser, &KDProfileSelection::profileChanged, [&changes] { ++changes; });

    chooser.setProfileLevel(KD::LevelTeenager);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(chooser.getProfileLevel(), KD::LevelTeenager);
    EXPECT_EQ(button()->text(), QStringLiteral("Adolescent"));
    EXPECT_TRUE(imageStyle().contains(QLatin1String("url(:/images/Teenager.png)")));
    EXPECT_TRUE(description().contains(QStringLiteral("<b>comportements à risque")));

    chooser.setProfileLevel(KD::LevelTeenager);
    EXPECT_EQ(changes, 1);

    // The parent level has no item: it is kept while the Teenager item stays.
    chooser.setProfileLevel(KD::LevelParent);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(chooser.getProfileLevel(), KD::LevelParent);
    EXPECT_EQ(list()->currentText(), QStringLiteral("Adolescent"));
}

TEST_F(ProfileSelectionTest, PickingALevelInTheListWithTheMouse)
{
    chooser.show();
    int changes = 0;
    QObject::connect(&chooser, &KDProfileSelection::profileChanged, [&changes] { ++changes; });
    chooser.setProfileLevel(KD::LevelAdult);
    chooser.setRecommendedText(QStringLiteral("(Recommandé)"));
    EXPECT_EQ(button()->text(), QStringLiteral("Adulte (Recommandé)"));

    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_TRUE(list()->isPopupShown());
    wizardtest::clickPopupRow(list(), 2);
    EXPECT_FALSE(list()->isPopupShown());
    // One signal came from setting LevelAdult and one from the click on row 2, counted from 0;
    // setting the recommended text added none.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(chooser.getProfileLevel(), KD::LevelPreTeenager);
    // The match is exact, so it also proves that "(Recommandé)" does not follow the choice to
    // another level.
    EXPECT_EQ(button()->text(), QStringLiteral("Pré-adolescent"));
    EXPECT_TRUE(imageStyle().contains(QLatin1String("url(:/images/PreTeenager.png)")));

    // A second click on the button closes the list it opened.
    QTest::mouseClick(button(), Qt::LeftButton);
    // Stops here if the list is closed, as the next click would then open it instead of closing
    // it.
    ASSERT_TRUE(list()->isPopupShown());
    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_FALSE(list()->isPopupShown());
}

TEST_F(ProfileSelectionTest, ADisabledChooserShowsTheGreyPictureAndCannotBeOpened)
{
    chooser.show();
    chooser.setProfileLevel(KD::LevelChild6Years);
    chooser.setSelectionDisabled(true);
    EXPECT_TRUE(imageStyle().contains(QLatin1String("url(:/images/6YearsOld_Disable.png)")));
    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_FALSE(list()->isPopupShown());
    EXPECT_FALSE(list()->isEnabled());

    chooser.setSelectionDisabled(false);
    EXPECT_TRUE(imageStyle().contains(QLatin1String("url(:/images/6YearsOld.png)")));
    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_TRUE(list()->isPopupShown());
    list()->hidePopup();
}

TEST(ProfileSelection, OnlyTheFirstMarkupOfEachKindIsReplaced)
{
    childtest::prepare();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texts.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<KDLanguages><KDCommonStrings>"
               "<ids_profilePreTeenager>Pré-adolescent</ids_profilePreTeenager>"
               "<ids_profilePreTeenagerDescription>A [b]gras[bb] puis [p]suite [b]x[bb] [p]"
               "</ids_profilePreTeenagerDescription>"
               "</KDCommonStrings></KDLanguages>");
    // Closing flushes the buffered text to disk, so that loadAllText() can read the whole file
    // through its path.
    file.close();
    KD::testing::setLanguageSource(path);
    KDLanguage::getInstance()->loadAllText();
    {
        // The inner scope destroys this chooser before the language source changes again.
        KDProfileSelection chooser;
        chooser.setProfileLevel(KD::LevelPreTeenager);
        // The first [b], [bb] and [p] become tags, while the second of each stays as typed.
        EXPECT_EQ(kdtest::child<QLabel>(&chooser, "labelProfileInformation")->text(),
                  QStringLiteral("A <b>gras</b> puis <p>suite [b]x[bb] [p]"));
    }
    // The language object is shared by the whole process, so the source is reset and the texts
    // reloaded for the tests that follow.
    KD::testing::setLanguageSource(QString());
    KDLanguage::getInstance()->loadAllText();
}

} // namespace
