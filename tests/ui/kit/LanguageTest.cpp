/*
 * Pins down how the language store reads its XML and answers lookups. An element whose name
 * contains "KD" opens a group, another one is an entry of the current group, and a text is found
 * by group and key. Each test loads a document into the single shared store and then queries it,
 * also after a failed load, because groups closed before the error remain available. TearDown
 * brings the shipped texts back for the tests that follow.
 */
#include "KDLanguage.h"
#include "KitTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test loads its own document; the shipped texts come back afterwards
// for the other tests of the process.
class LanguageTest : public ::testing::Test
{
protected:
    void TearDown() override { kittest::loadShippedTexts(); }

    static bool load(const QByteArray &xml) { return kittest::loadTexts(xml); }
    static KDLanguage *store() { return KDLanguage::getInstance(); }

    QTemporaryDir dir;
};

TEST_F(LanguageTest, GroupsAndEntriesAreTellApartByKDInTheName)
{
    ASSERT_TRUE(load("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<KDLanguages>\n"
                     "  <!-- a comment -->\n"
                     "  <KDCommonStrings>\n"
                     "    <ids_YES attr=\"ignored\">Oui</ids_YES>\n"
                     "    <ids_multi>ligne 1\r\nligne 2</ids_multi>\n"
                     "    <ids_twice>premier</ids_twice>\n"
                     "    <ids_twice>second</ids_twice>\n"
                     "  </KDCommonStrings>\n"
                     "  <KDScreen>\n"
                     "    <labelTitle>Écran</labelTitle>\n"
                     "    <labelKDInside>pris pour un groupe</labelKDInside>\n"
                     "    <labelAfter>après</labelAfter>\n"
                     "  </KDScreen>\n"
                     "</KDLanguages>\n"));
    EXPECT_EQ(store()->getCommonText("ids_YES"), "Oui");
    // XML parsers turn a carriage return and line feed into a single line feed, so the stored text
    // differs from the bytes of the document.
    EXPECT_EQ(store()->getCommonText("ids_multi"), "ligne 1\nligne 2");
    // Within one group a repeated key keeps its last value.
    EXPECT_EQ(store()->getCommonText("ids_twice"), "second");
    EXPECT_EQ(store()->getText("KDCommonStrings", "ids_YES"), "Oui");
    // A key of another group, an unknown group, an unknown key.
    EXPECT_EQ(store()->getCommonText("labelTitle"), "");
    EXPECT_EQ(store()->getText("KDNowhere", "labelTitle"), "");
    EXPECT_EQ(store()->getText("KDCommonStrings", "ids_NO"), "");
    // The comparison with "" above holds for null and empty strings alike; this line adds that an
    // unknown key gives a null one.
    EXPECT_TRUE(store()->getText("KDCommonStrings", "ids_NO").isNull());

    // "labelKDInside" opened a group of its own and emptied the current one:
    // its text is no entry, what came before it in the group is lost, and
    // what follows it is stored under its name.
    EXPECT_EQ(store()->getText("KDScreen", "labelTitle"), "");
    EXPECT_EQ(store()->getText("KDScreen", "labelKDInside"), "");
    EXPECT_EQ(store()->getText("labelKDInside", "labelAfter"), "après");
    EXPECT_EQ(store()->getText("KDScreen", "labelAfter"), "");
}

TEST_F(LanguageTest, RepeatedGroupNameIsSearchedNewestFirst)
{
    ASSERT_TRUE(load("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<KDLanguages>\n"
                     "  <KDScreen><onlyFirst>un</onlyFirst><both>ancien</both></KDScreen>\n"
                     "  <KDOther><key>autre</key></KDOther>\n"
                     "  <KDScreen><both>nouveau</both><onlySecond>deux</onlySecond></KDScreen>\n"
                     "</KDLanguages>\n"));
    // The newer group does not hide the older one: a key it lacks is still looked up in the
    // earlier group of that name. "both" exists in the two and comes from the later.
    EXPECT_EQ(store()->getText("KDScreen", "onlyFirst"), "un");
    EXPECT_EQ(store()->getText("KDScreen", "both"), "nouveau");
    EXPECT_EQ(store()->getText("KDScreen", "onlySecond"), "deux");
    EXPECT_EQ(store()->getText("KDOther", "key"), "autre");
}

TEST_F(LanguageTest, EntryInsideAnEntryFailsButKeepsClosedGroups)
{
    EXPECT_FALSE(load("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<KDLanguages>\n"
                      "  <KDFirst><a>gardé</a></KDFirst>\n"
                      "  <KDSecond><b>texte <i>imbriqué</i></b></KDSecond>\n"
                      "</KDLanguages>\n"));
    // KDFirst was stored when its end tag was read, before the error. KDSecond never got that far,
    // so its entry is not found.
    EXPECT_EQ(store()->getText("KDFirst", "a"), "gardé");
    EXPECT_EQ(store()->getText("KDSecond", "b"), "");
}

TEST_F(LanguageTest, MalformedDocumentFails)
{
    // The end tag </c> does not match <b>, and the document stops there. As with a nested entry,
    // the load reports failure but the group already closed can still be read.
    EXPECT_FALSE(load("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<KDLanguages><KDFirst><a>ok</a></KDFirst><KDSecond><b>x</c>"));
    EXPECT_EQ(store()->getText("KDFirst", "a"), "ok");
}

// "Installer" is taken for an entry, so labelTitle becomes an entry inside an entry, which is the
// failure tested above.
TEST_F(LanguageTest, GroupWithoutKDBreaksTheWholeLoad)
{
    // Why the installer's group whose name lacks "KD" is not shipped.
    EXPECT_FALSE(load("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<KDLanguages><Installer><labelTitle>x</labelTitle></Installer>"
                      "</KDLanguages>\n"));
}

TEST_F(LanguageTest, MissingSourceGivesAnEmptyTableAndSucceeds)
{
    // The shipped texts are loaded and checked first, so that the empty answer at the end shows
    // the table was cleared and not that it had never been filled.
    kittest::loadShippedTexts();
    ASSERT_EQ(store()->getCommonText("ids_YES"), "Oui");
    KD::testing::setLanguageSource(dir.path() + QStringLiteral("/absent.xml"));
    // An absent file counts as success with no texts, unlike a malformed one, so callers cannot
    // detect it from the result.
    EXPECT_TRUE(store()->loadAllText());
    EXPECT_EQ(store()->getCommonText("ids_YES"), "");
}

TEST_F(LanguageTest, UnknownLanguageReadsNothing)
{
    // Selects the shipped texts, which do have ids_YES, so the empty answer below is due to the
    // language name alone.
    KD::testing::setLanguageSource(QString());
    store()->language = QStringLiteral("Klingon");
    EXPECT_TRUE(store()->loadAllText());
    EXPECT_EQ(store()->getCommonText("ids_YES"), "");
    // The field lives in the shared store and has to be put back before TearDown reloads the
    // texts. The checks above are EXPECT and not ASSERT, so this line is reached even when one
    // fails.
    store()->language = QStringLiteral("French");
}

TEST_F(LanguageTest, RootEndStoresTheLastGroupAgain)
{
    // Harmless, and what lets entries placed after the last group be found.
    ASSERT_TRUE(load("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<KDLanguages><KDLast><a>1</a></KDLast><late>2</late></KDLanguages>\n"));
    // KDLast is stored at its own end tag with "a". "late" then joins the table that is still
    // current, and the end of the root stores that table under the same name, so both keys are
    // found in KDLast.
    EXPECT_EQ(store()->getText("KDLast", "a"), "1");
    EXPECT_EQ(store()->getText("KDLast", "late"), "2");
}

} // namespace
