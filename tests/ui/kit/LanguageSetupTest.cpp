/*
 * Checks how setupLanguage hands texts to the widgets of a screen, matching each widget's object
 * name with an entry of the group KDTestScreen. The fixture loads a small document for that group,
 * and each text test builds a screen whose widgets start with the text "form", runs the setup on
 * the screen's children and looks at what changed. The language store is shared by the whole
 * process, so the shipped texts are loaded again after each test. The .moc include at the end is
 * needed because classes with Q_OBJECT are defined in a source file.
 */
#include "KDLanguageSetup.h"
#include "KDPushButton.h"
#include "KDTitleBar.h"
#include "KdTestSupport.h"
#include "KitTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <gtest/gtest.h>

// A label subclass that is not one of the kinds taking texts.
class KDOtherLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;
};

// A screen as the program's screens declare themselves.
class KDTestScreen : public QWidget, public KDLanguageSetup
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    // The same name as the group element in the document that SetUp loads.
    KDTestScreen() { setObjectName(QStringLiteral("KDTestScreen")); }
};

namespace {

// Creates a named child and puts the text where its kind holds it: the placeholder of a line edit,
// the first item of a combo box, the text of anything else. The branches must be if constexpr,
// since QComboBox has no setText and a plain if would not compile. The parent owns the widget.
template<typename T>
T *make(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    if constexpr (std::is_base_of_v<QLineEdit, T>)
        widget->setPlaceholderText(text);
    else if constexpr (std::is_base_of_v<QComboBox, T>)
        widget->addItem(text);
    else
        widget->setText(text);
    return widget;
}

class LanguageSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // checkBoxKeep, comboBoxKeep, otherLabel and deepLabel have entries although their widgets
        // are expected to keep "form". Without those entries the tests could not tell a widget
        // skipped for its kind or depth from one that had no text to take.
        ASSERT_TRUE(kittest::loadTexts(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<KDLanguages><KDTestScreen>"
            "<labelName>Nom</labelName><pushButtonGo>Aller</pushButtonGo>"
            "<plainButton>Bouton</plainButton><lineEditName>Entrez un nom</lineEditName>"
            "<radioButtonYes>Oui</radioButtonYes><checkBoxKeep>coché</checkBoxKeep>"
            "<comboBoxKeep>liste</comboBoxKeep><otherLabel>autre</otherLabel>"
            "<innerLabel>dans le cadre</innerLabel><deepLabel>trop loin</deepLabel>"
            "<labelTitle>Titre de l'écran</labelTitle><pushButtonClose>Fermer</pushButtonClose>"
            "<twin>jumeaux</twin>"
            "</KDTestScreen></KDLanguages>\n"));
    }
    void TearDown() override { kittest::loadShippedTexts(); }
};

TEST_F(LanguageSetupTest, TextsGoByObjectNameAndKind)
{
    KDTestScreen screen;
    auto *label = make<QLabel>(&screen, "labelName", "form");
    auto *kdButton = make<KDPushButton>(&screen, "pushButtonGo", "form");
    auto *button = make<QPushButton>(&screen, "plainButton", "form");
    auto *edit = make<QLineEdit>(&screen, "lineEditName", "form");
    auto *radio = make<QRadioButton>(&screen, "radioButtonYes", "form");
    auto *check = make<QCheckBox>(&screen, "checkBoxKeep", "form");
    auto *combo = make<QComboBox>(&screen, "comboBoxKeep", "form");
    auto *other = make<KDOtherLabel>(&screen, "otherLabel", "form");
    auto *noEntryLabel = make<QLabel>(&screen, "labelMissing", "form");
    auto *noEntryButton = make<KDPushButton>(&screen, "buttonMissing", "form");
    // Set so that the clearing shows: a button without an entry loses its tooltip along with its
    // text.
    noEntryButton->setToolTip("form tip");
    auto *noEntryEdit = make<QLineEdit>(&screen, "editMissing", "form");
    auto *picture = make<QLabel>(&screen, "pictureMissing");
    // Setting any text on a QLabel, even an empty one, drops its picture. The pixmap surviving
    // therefore shows that setText was not called on this label, while labelMissing, which holds
    // text, is emptied.
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    picture->setPixmap(pixmap);
    // Two widgets may share an object name; both must receive the entry, not just the first one
    // found.
    auto *twinA = make<QLabel>(&screen, "twin", "a");
    auto *twinB = make<QLabel>(&screen, "twin", "b");

    KDLanguageSetup::setupLanguage(&screen, screen.children());

    EXPECT_EQ(label->text(), "Nom");
    EXPECT_EQ(kdButton->text(), "Aller");
    EXPECT_EQ(kdButton->toolTip(), "Aller");
    EXPECT_EQ(button->text(), "Bouton");
    EXPECT_EQ(button->toolTip(), "Bouton");
    EXPECT_EQ(edit->placeholderText(), "Entrez un nom");
    // The entry goes to the placeholder only, so a prompt never becomes content the user seems to
    // have typed.
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(radio->text(), "Oui");
    EXPECT_EQ(check->text(), "form");
    EXPECT_EQ(combo->itemText(0), "form");
    EXPECT_EQ(other->text(), "form") << "a subclass not listed keeps its text";
    EXPECT_EQ(noEntryLabel->text(), "");
    EXPECT_EQ(noEntryButton->text(), "");
    EXPECT_EQ(noEntryButton->toolTip(), "");
    EXPECT_EQ(noEntryEdit->placeholderText(), "");
    EXPECT_FALSE(picture->pixmap(Qt::ReturnByValue).isNull()) << "a picture without entry stays";
    EXPECT_EQ(twinA->text(), "jumeaux");
    EXPECT_EQ(twinB->text(), "jumeaux");
}

TEST_F(LanguageSetupTest, GoesOneLevelDownAndNoFurther)
{
    KDTestScreen screen;
    // innerLabel lies one frame below the screen and is reached; deepLabel lies two frames below
    // and is not. Only the screen's direct children are passed in, so the step into frameOuter is
    // made by setupLanguage itself.
    auto *frame = new QFrame(&screen);
    frame->setObjectName("frameOuter");
    auto *inner = make<QLabel>(frame, "innerLabel", "form");
    auto *innerFrame = new QFrame(frame);
    innerFrame->setObjectName("frameInner");
    auto *deep = make<QLabel>(innerFrame, "deepLabel", "form");

    KDLanguageSetup::setupLanguage(&screen, screen.children());

    EXPECT_EQ(inner->text(), "dans le cadre");
    EXPECT_EQ(deep->text(), "form");
}

TEST_F(LanguageSetupTest, TitleBarTakesItsTitleAndOnlyATooltipForItsClose)
{
    KDTestScreen screen;
    auto *bar = new KDTitleBar(&screen);
    bar->setObjectName("frameTitle");
    auto *title = kdtest::child<QLabel>(bar, "labelTitle");
    auto *logo = kdtest::child<QLabel>(bar, "labelLogo");
    auto *close = kdtest::child<QPushButton>(bar, "pushButtonClose");
    // The pointers are dereferenced below, so a title bar lacking one of these children must stop
    // the test here.
    ASSERT_TRUE(title && logo && close);

    KDLanguageSetup::setupLanguage(&screen, screen.children());

    EXPECT_EQ(title->text(), "Titre de l'écran");
    // The close button has an entry, yet its text stays empty and only the tooltip is set, whereas
    // the ordinary push buttons in the first test receive both.
    EXPECT_EQ(close->text(), "");
    EXPECT_EQ(close->toolTip(), "Fermer");
    EXPECT_FALSE(logo->pixmap(Qt::ReturnByValue).isNull())
        << "the logo has no entry and keeps its picture";
}

TEST_F(LanguageSetupTest, ScreensCastToTheMixInByName)
{
    KDTestScreen screen;
    // KDLanguageSetup is not a QObject, so this cast works through the Q_INTERFACES line of the
    // screen class. A screen that inherits the mix-in without that line would give null, like the
    // plain widget below.
    EXPECT_NE(qobject_cast<KDLanguageSetup *>(&screen), nullptr);
    // The same lookup by class name, for callers that have only the string.
    EXPECT_NE(screen.qt_metacast("KDLanguageSetup"), nullptr);
    QWidget plain;
    EXPECT_EQ(qobject_cast<KDLanguageSetup *>(&plain), nullptr);
}

} // namespace

#include "LanguageSetupTest.moc"
