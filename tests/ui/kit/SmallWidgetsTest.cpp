/*
 * Drives small widgets, each built as a child of one hidden host window, and checks the size,
 * text, cursor, signals or painted pixels that result. Most tests create the widget, show the
 * host, attach signal spies and then send clicks, keys or hand-made events, so that what happened
 * during set-up is not counted. Two tests grab a picture and read its pixels, since the colours
 * they check exist only once painted. The application object outlives each test, so override
 * cursors are cleared after every one.
 */
#include "CPopup.h"
#include "KDCustomComboBox.h"
#include "KDHomeFrame.h"
#include "KDLabel.h"
#include "KDLabelClick.h"
#include "KDLabelImage.h"
#include "KDLineEdit.h"
#include "KdTestSupport.h"
#include "KitTestSupport.h"
#include "TabButton.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Override cursors form a stack and one restore pops one entry, so a single call would leave the
// rest in place. The loop runs until the stack is empty, and does nothing if it already is.
void clearOverrideCursors()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// The host is a plain member while most widgets are made with new as its children. Qt's parent
// ownership deletes them with the host, so the tests hold bare pointers and never delete them.
class SmallWidgetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kittest::loadShippedTexts();
        host.resize(400, 200);
    }
    // Runs even when a fatal assertion has ended the test early, so an override cursor left by one
    // test cannot decide the cursor checks of the next.
    void TearDown() override { clearOverrideCursors(); }

    // A fatal assertion in here returns from this helper alone: the test is marked as failed but
    // its body carries on after the call.
    void show()
    {
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    QWidget host;
};

TEST_F(SmallWidgetsTest, LabelImageTakesItsImagesSize)
{
    // On the stack, unlike the other widgets. It is declared after the host was built and so dies
    // first, taking itself out of the host's children, which prevents a second delete.
    KDLabelImage image(&host);
    image.resize(100, 100);
    image.setImage(QStringLiteral(":/images/Radio_Checked.png"));
    EXPECT_EQ(image.size(), QSize(16, 16));
    // Puts a wrong size and a text in place while the host is still hidden. Showing must bring
    // back 16 by 16 and drop the text.
    image.resize(50, 50);
    image.setText(QStringLiteral("x"));
    show();
    EXPECT_EQ(image.size(), QSize(16, 16)) << "showing measures the image again";
    EXPECT_TRUE(image.text().isEmpty());

    image.setImage(QStringLiteral(":/images/NoSuchImage.png"));
    // A path with no image behind it shrinks the label to nothing instead of keeping the 16 by 16
    // of the image before.
    EXPECT_EQ(image.size(), QSize(0, 0));
}

TEST_F(SmallWidgetsTest, LineEditReportsFocusAndEscapeEmptiesIt)
{
    auto *edit = new KDLineEdit(&host);
    auto *other = new KDLineEdit(&host);
    other->move(0, 40);
    show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    // The focus is parked on the other field and the spy attached afterwards, so the count starts
    // at zero and the first report can only come from focusing the field under test.
    other->setFocus();
    QSignalSpy focussed(edit, &KDLineEdit::focussed);

    edit->setFocus();
    ASSERT_EQ(focussed.count(), 1);
    EXPECT_TRUE(focussed.at(0).at(0).toBool());

    QTest::keyClicks(edit, QStringLiteral("enfant"));
    EXPECT_EQ(edit->text(), "enfant");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(edit->text().isEmpty());
    // Escape reports false although the focus stays where it is. The full run is therefore true,
    // false for Escape, and false once more when the focus really leaves.
    ASSERT_EQ(focussed.count(), 2);
    EXPECT_FALSE(focussed.at(1).at(0).toBool());
    EXPECT_TRUE(edit->hasFocus()) << "Escape keeps the focus";

    other->setFocus();
    ASSERT_EQ(focussed.count(), 3);
    EXPECT_FALSE(focussed.at(2).at(0).toBool());
}

// The darkest grey drawn in a field: the placeholder's or the typed text's.
int darkestGrey(QWidget *field)
{
    const QImage image = field->grab().toImage();
    // Starts from white, the lightest grey, and keeps the minimum: one dark pixel is enough to
    // lower the result, while a field with nothing darker than white gives 255.
    int darkest = 255;
    // Three columns are left out at either side, so whatever is drawn at the left and right edges
    // does not count as text.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 3; x < image.width() - 3; ++x)
            darkest = qMin(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

TEST_F(SmallWidgetsTest, PlaceholderIsLighterThanTypedTextUnderAStyleSheetColour)
{
    // Held by the base type so that both fields can go through the same loops, one built with the
    // grey placeholder and one given it by the call below.
    QLineEdit *own = new KDLineEdit(&host);
    QLineEdit *plain = new QLineEdit(&host); // a screen's plain field, given the same care
    KD::keepPlaceholderGrey(plain);
    plain->move(0, 40);
    for (QLineEdit *edit : {own, plain}) {
        edit->resize(260, 30);
        edit->setFocusPolicy(Qt::NoFocus); // no text cursor in the picture
        // Black text on an opaque white ground without a border leaves the writing as the source
        // of dark pixels. A placeholder painted in the style's own colour would come out near 0
        // and fail the limit of 100.
        edit->setStyleSheet(QStringLiteral("color: rgb(0, 0, 0);\nbackground-color: rgb(255, 255, "
                                           "255);border:none;"));
        edit->setPlaceholderText(QStringLiteral("Confirmez votre mot de passe"));
    }
    show();
    for (QLineEdit *edit : {own, plain}) {
        SCOPED_TRACE(edit == own ? "KDLineEdit" : "QLineEdit");
        EXPECT_GE(darkestGrey(edit), 100) << "the placeholder is drawn grey";
        // A style set again keeps it so.
        edit->setStyleSheet(edit->styleSheet() + QStringLiteral("font: 10pt \"Arial\";"));
        EXPECT_GE(darkestGrey(edit), 100);
        // A field with text in it no longer draws its placeholder, so the same measurement now
        // reads the typed text, which must be darker than 60.
        edit->setText(QStringLiteral("motdepasse"));
        EXPECT_LT(darkestGrey(edit), 60) << "typed text keeps its colour";
    }
}

TEST_F(SmallWidgetsTest, ComboBoxRemembersWhetherItsListIsOpen)
{
    auto *combo = new KDCustomComboBox(&host);
    combo->addItems({QStringLiteral("Enfant 6+"), QStringLiteral("Adolescent 13+")});
    show();
    QSignalSpy shown(combo, &KDCustomComboBox::popupShown);
    QSignalSpy hidden(combo, &KDCustomComboBox::popupHidden);
    EXPECT_FALSE(combo->isPopupShown());
    // Opened and closed by direct calls, so the state and the two signals are tested without
    // depending on where a click lands.
    combo->showPopup();
    EXPECT_TRUE(combo->isPopupShown());
    EXPECT_EQ(shown.count(), 1);
    combo->hidePopup();
    EXPECT_FALSE(combo->isPopupShown());
    EXPECT_EQ(hidden.count(), 1);
}

TEST_F(SmallWidgetsTest, LabelReportsEveryPressAndAHandOnlyOverItsText)
{
    auto *label = new KDLabel(&host);
    label->setGeometry(10, 10, 300, 40);
    label->setText(QStringLiteral("Mot de passe oublié ?"));
    show();
    label->repaint(); // the text's area is measured when the label paints
    QSignalSpy clicked(label, &KDLabel::clicked);

    const QRect text = QFontMetrics(label->font()).boundingRect(label->text());
    // Twenty pixels right of the text but still inside the label, which the assertion below
    // confirms. A press there must be reported, although the cursor there is an arrow.
    const QPoint beyond(text.width() + 20, 5);
    ASSERT_LT(beyond.x(), label->width());
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, beyond);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toPoint(), beyond);

    // Pairs of position and expected cursor around the edge of the text. The right edge belongs to
    // it: for a text 130 wide, x = 130 gives the hand and x = 131 the arrow.
    const struct
    {
        QPoint at;
        Qt::CursorShape shape;
    } moves[] = {
        {QPoint(2, 2), Qt::PointingHandCursor},
        {QPoint(text.width(), text.height()), Qt::PointingHandCursor},
        {QPoint(text.width() + 1, 2), Qt::ArrowCursor},
        {beyond, Qt::ArrowCursor},
    };
    // Hovered as well as dragged over.
    EXPECT_TRUE(label->hasMouseTracking());
    for (const Qt::MouseButtons held :
         {Qt::MouseButtons(Qt::NoButton), Qt::MouseButtons(Qt::LeftButton)}) {
        for (const auto &move : moves) {
            // A move event names no button as its cause, and the buttons being held go in the next
            // argument. Running the table with none and with the left one covers hovering and
            // dragging.
            QMouseEvent event(QEvent::MouseMove, move.at, label->mapToGlobal(move.at), Qt::NoButton,
                              held, Qt::NoModifier);
            QApplication::sendEvent(label, &event);
            EXPECT_EQ(label->cursor().shape(), move.shape)
                << move.at.x() << "," << move.at.y() << " buttons " << held;
        }
    }
    // The hand has to be the label's own cursor. An override cursor would apply to the whole
    // application and outlast the hover unless it was restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SmallWidgetsTest, TabFitsItsCaptionAndIsSelectedByAClick)
{
    auto *tab = new TabButton(&host);
    tab->move(10, 10);
    // The width is the caption's advance plus 20, so an empty caption leaves just the 20.
    EXPECT_EQ(tab->width(), 20) << "a new tab has no caption";
    auto *caption = kdtest::child<QLabel>(tab, QStringLiteral("labelCaption"));
    auto *footer = kdtest::child<QLabel>(tab, QStringLiteral("labelFooter"));
    ASSERT_TRUE(caption && footer);

    tab->setCaption(QStringLiteral("Catégories"));
    show();
    QFont font = caption->font();
    EXPECT_FALSE(font.bold());
    EXPECT_EQ(tab->width(), QFontMetrics(font).horizontalAdvance("Catégories") + 20);
    EXPECT_FALSE(footer->isVisible());

    QSignalSpy clicked(tab, &TabButton::clicked);
    // The click goes to the caption, a child of the tab, and must still count as a click on the
    // tab.
    QTest::mouseClick(caption, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(caption->font().bold());
    EXPECT_TRUE(footer->isVisible());
    // Selection turns the caption bold, which changes its advance, so the width is measured again
    // with the new font. The footer takes the bare text width and the tab adds its 20.
    const int boldWidth = QFontMetrics(caption->font()).horizontalAdvance("Catégories");
    EXPECT_EQ(footer->width(), boldWidth);
    EXPECT_EQ(tab->width(), boldWidth + 20);

    // Changing the caption of a selected tab must measure with the bold font, not the regular one
    // used before the click.
    tab->setCaption(QStringLiteral("Sites personnalisés"));
    EXPECT_EQ(tab->width(),
              QFontMetrics(caption->font()).horizontalAdvance("Sites personnalisés") + 20);
    QTest::mouseClick(caption, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(clicked.count(), 2) << "a selected tab reports its clicks again";

    // Unselecting is a command from outside, not a press, so the click count stays at 2 while the
    // bold font and the footer go.
    tab->unselect();
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_FALSE(caption->font().bold());
    EXPECT_FALSE(footer->isVisible());
}

TEST_F(SmallWidgetsTest, ClickableLabelAndHomeFrameReportPressesAndHover)
{
    auto *label = new KDLabelClick(&host);
    label->setGeometry(10, 10, 100, 20);
    auto *frame = new KDHomeFrame(&host);
    frame->setGeometry(10, 50, 200, 60);
    show();
    QSignalSpy labelClicked(label, &KDLabelClick::clicked);
    QSignalSpy frameClicked(frame, &KDHomeFrame::clicked);
    QTest::mouseClick(label, Qt::LeftButton);
    QTest::mouseClick(frame, Qt::LeftButton);
    EXPECT_EQ(labelClicked.count(), 1);
    EXPECT_EQ(frameClicked.count(), 1);

    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    // Sent by hand so that the hover checks do not depend on where the real pointer is. The two
    // events are reused for the label and for both rounds on the frame.
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label, &enter);
    QApplication::sendEvent(label, &leave);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the label's hand is its own";

    // The hover look shows even on a disabled frame. (The frame's cursor is
    // the home screen's business, tested with it.)
    for (const bool enabled : {true, false}) {
        frame->setEnabled(enabled);
        QApplication::sendEvent(frame, &enter);
        EXPECT_EQ(frame->styleSheet(), "background-color: grey;") << enabled;
        QApplication::sendEvent(frame, &leave);
        EXPECT_EQ(frame->styleSheet(), "background-color: black;") << enabled;
    }
}

TEST_F(SmallWidgetsTest, VeilIsTranslucentGrey)
{
    host.setStyleSheet(QStringLiteral("background-color: white;"));
    auto *veil = new CPopup(&host);
    veil->setGeometry(0, 0, 100, 100);
    show();
    // The host is grabbed rather than the veil, so that the veil is blended over the white
    // background. Its own picture would not show what lies beneath.
    const QImage picture = host.grab(QRect(0, 0, 100, 100)).toImage();
    // Gray (128) at 200/255 over white.
    const int expected = (128 * 200 + 255 * 55) / 255;
    const QRgb pixel = picture.pixel(50, 50);
    EXPECT_NEAR(qRed(pixel), expected, 2);
    EXPECT_NEAR(qGreen(pixel), expected, 2);
    EXPECT_NEAR(qBlue(pixel), expected, 2);
}

} // namespace
