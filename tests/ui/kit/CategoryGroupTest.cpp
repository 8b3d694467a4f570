/*
 * Checks a foldable group of allow/block rows: its size, its signals, its summary button and its
 * header. The fixture creates an empty group, and tests add rows whose ids count up from 40, so
 * expected signals can be written as plain numbers. Rows are changed by clicking their switches,
 * by clicking the group's state button or by calling the group, and the summary image must follow
 * the rows in each case. Spies are mostly created after the rows are added and the host is shown,
 * so that their counts cover only the steps under test.
 */
#include "ImageTestSupport.h"
#include "KDButtonToggle.h"
#include "KDCategoryGroup.h"
#include "KDCategoryItem.h"
#include "KDLabelImage.h"
#include "KDPushButton.h"
#include "KdTestSupport.h"
#include "KitTestSupport.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The first, second and fourth images are the state button's summary of the rows: all allowed, all
// blocked, or some of each. The third replaces the blocked image while the group is disabled.
const QString kAllowed = QStringLiteral(":/images/Authorise.png");
const QString kBlocked = QStringLiteral(":/images/Blocked.png");
const QString kBlockedDisabled = QStringLiteral(":/images/CategoryGroupBlockedDisabled.png");
const QString kMixed = QStringLiteral(":/images/Personality.png");

KD::CategoryID id(int value)
{
    return KD::CategoryID(value);
}

class CategoryGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kittest::loadShippedTexts();
        host.resize(700, 300);
        group = new KDCategoryGroup(&host);
        // The folding test expects this id as the argument of the group's signal.
        group->setCategoryID(id(114));
        group->setName(QStringLiteral("Réseaux sociaux"));
        stateButton = kdtest::child<KDPushButton>(group, QStringLiteral("buttonState"));
        arrow = kdtest::child<KDButtonToggle>(group, QStringLiteral("buttonExpand"));
        list = kdtest::child<QListWidget>(group, QStringLiteral("listWidgetSubCat"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests can use the three
        // pointers without checking them.
        ASSERT_TRUE(stateButton && arrow && list);
    }

    // Ids go on from the number of rows already present: three rows in an empty group get 40, 41
    // and 42, and a second call would start at 43.
    void addRows(std::initializer_list<bool> allowed)
    {
        int next = 40 + static_cast<int>(rows().size());
        for (bool isAllow : allowed) {
            group->addSubCategory(id(next), QStringLiteral("Catégorie %1").arg(next), isAllow,
                                  QStringLiteral("Description"));
            ++next;
        }
    }

    // Reads the list afresh on each call and keeps its order. An entry without a row widget yields
    // a null pointer instead of being left out, which is what lets the repair test look for such
    // entries.
    std::vector<KDCategoryItem *> rows() const
    {
        std::vector<KDCategoryItem *> found;
        for (int i = 0; i < list->count(); ++i)
            found.push_back(qobject_cast<KDCategoryItem *>(list->itemWidget(list->item(i))));
        return found;
    }

    static KDButtonToggle *switchOf(KDCategoryItem *row)
    {
        return kdtest::child<KDButtonToggle>(row, QStringLiteral("pushButtonToggle"));
    }

    void show()
    {
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    ::testing::AssertionResult stateShows(const QString &image)
    {
        return kittest::showsImage(stateButton, image);
    }

    // The host owns the group as its Qt parent, so the pointers below stay good for as long as the
    // fixture lives.
    QWidget host;
    KDCategoryGroup *group = nullptr;
    KDPushButton *stateButton = nullptr;
    KDButtonToggle *arrow = nullptr;
    QListWidget *list = nullptr;
};

TEST_F(CategoryGroupTest, RowsStackTwentyTwoPixelsApartAndSizeTheGroup)
{
    EXPECT_FALSE(group->isExpanded());
    EXPECT_EQ(group->getHeight(), 30);
    EXPECT_EQ(group->size(), QSize(640, 30));

    addRows({true, false, true});
    show();
    const auto found = rows();
    ASSERT_EQ(found.size(), 3u);
    group->showSubCategories();
    // Lets pending layout work finish before the geometry is read.
    QApplication::processEvents();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(found[i]->geometry(), QRect(0, 22 * i, 585, 22)) << i;
        EXPECT_EQ(found[i]->getCategoryID(), id(40 + i));
    }
    EXPECT_EQ(list->size(), QSize(585, 66));
    // The header takes 30 pixels and three rows of 22 take 66, which makes 96 unfolded; folding
    // leaves the header's 30.
    EXPECT_EQ(group->getHeight(), 30 + 66);
    EXPECT_EQ(group->height(), 30 + 66);
    group->hideSubCategories();
    EXPECT_EQ(group->getHeight(), 30);

    // A group that never had a row has nothing to size its list by: 150 less the 30 of the header
    // leaves 120 for the list.
    KDCategoryGroup empty(&host);
    empty.showSubCategories();
    EXPECT_EQ(empty.getHeight(), 150) << "without rows the list keeps its form height";
}

TEST_F(CategoryGroupTest, FoldingSignalsCountAsTheArrowRelaysThem)
{
    QSignalSpy showed(group, &KDCategoryGroup::subCategoriesShowed);
    QSignalSpy hidden(group, &KDCategoryGroup::subCategoriesHidden);
    show();

    // A call moves the arrow, whose signal runs the same slot once more.
    group->showSubCategories();
    EXPECT_TRUE(group->isExpanded());
    EXPECT_EQ(showed.count(), 2);
    EXPECT_EQ(showed.at(0).at(0).value<KD::CategoryID>(), id(114));
    // The arrow already points the right way, so it sends nothing and only the direct run adds a
    // signal: 2 becomes 3.
    group->showSubCategories();
    EXPECT_EQ(showed.count(), 3) << "an unfolded group only runs the slot itself";
    // Folding mirrors unfolding: the call and the arrow's relay each run the slot, so hidden goes
    // from 0 to 2.
    group->hideSubCategories();
    EXPECT_EQ(hidden.count(), 2);

    // A click has flipped the arrow already: one signal.
    QTest::mouseClick(arrow, Qt::LeftButton);
    EXPECT_TRUE(group->isExpanded());
    EXPECT_EQ(showed.count(), 4);
    EXPECT_TRUE(kittest::showsImage(arrow, QStringLiteral(":/images/Categories_Up.png")));
    QTest::mouseClick(arrow, Qt::LeftButton);
    EXPECT_FALSE(group->isExpanded());
    EXPECT_EQ(hidden.count(), 3);
    EXPECT_TRUE(kittest::showsImage(arrow, QStringLiteral(":/images/Categories_Down.png")));
}

TEST_F(CategoryGroupTest, StateButtonUnfoldsFirstThenBlocksAndAllowsEveryRow)
{
    // Ids 40 and 41 start allowed and 42 blocked, so the summary is mixed and only one row has to
    // change when all are allowed.
    addRows({true, true, false});
    show();
    EXPECT_TRUE(stateShows(kMixed)) << "shown, the group sums its rows up";
    QSignalSpy changed(group, &KDCategoryGroup::subCategoryChanged);

    QTest::mouseClick(stateButton, Qt::LeftButton);
    EXPECT_TRUE(group->isExpanded());
    EXPECT_EQ(changed.count(), 0) << "the first click on a folded group only unfolds it";

    // On an unfolded mixed group the button allows the rows. 40 and 41 are allowed already and
    // stay silent, so the single signal carries 42 and true.
    QTest::mouseClick(stateButton, Qt::LeftButton);
    EXPECT_EQ(changed.count(), 1) << "one signal per row that changed";
    EXPECT_EQ(changed.at(0).at(0).value<KD::CategoryID>(), id(42));
    EXPECT_TRUE(changed.at(0).at(1).toBool());
    EXPECT_TRUE(stateShows(kAllowed));
    for (KDCategoryItem *row : rows())
        EXPECT_TRUE(row->isActive());

    // From all allowed the button blocks the rows. All three change this time, which takes the
    // count from 1 to 4.
    QTest::mouseClick(stateButton, Qt::LeftButton);
    EXPECT_EQ(changed.count(), 4);
    EXPECT_TRUE(stateShows(kBlocked));
    for (KDCategoryItem *row : rows()) {
        EXPECT_FALSE(row->isActive());
        EXPECT_TRUE(kittest::showsImage(switchOf(row), QStringLiteral(":/images/BlockSmall.png")));
    }
}

TEST_F(CategoryGroupTest, RowClicksKeepTheSummaryInStep)
{
    addRows({true, true, true});
    show();
    group->showSubCategories();
    // The rows must have their final places before the mouse clicks are aimed at them.
    QApplication::processEvents();
    EXPECT_TRUE(stateShows(kAllowed));
    QSignalSpy changed(group, &KDCategoryGroup::subCategoryChanged);

    const auto found = rows();
    // Clicking in list order makes the signals come as 40, 41, 42, each with false because the
    // rows started allowed.
    for (KDCategoryItem *row : found)
        QTest::mouseClick(switchOf(row), Qt::LeftButton);
    ASSERT_EQ(changed.count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(changed.at(i).at(0).value<KD::CategoryID>(), id(40 + i));
        EXPECT_FALSE(changed.at(i).at(1).toBool());
    }
    EXPECT_TRUE(stateShows(kBlocked));

    // This fourth signal turns 41 back on while 40 and 42 stay blocked, so the summary becomes
    // mixed.
    QTest::mouseClick(switchOf(found[1]), Qt::LeftButton);
    EXPECT_TRUE(found[1]->isActive());
    EXPECT_TRUE(stateShows(kMixed));

    // Allowing 40 is the fifth signal. The unknown id 99 changes no row and sends none, so the
    // count stops at 5.
    group->allowSubCategory(id(40), true);
    group->allowSubCategory(id(99), false); // no such row
    EXPECT_EQ(changed.count(), 5);
    EXPECT_TRUE(found[0]->isActive());
}

TEST_F(CategoryGroupTest, SetStateSetsEveryRowExceptForMixed)
{
    addRows({true, false});
    QSignalSpy changed(group, &KDCategoryGroup::subCategoryChanged);
    // State 1 allows the rows and 2 blocks them, while 3 stands for mixed and says nothing about
    // which row should be which, so it leaves them alone.
    group->setState(3);
    EXPECT_EQ(changed.count(), 0);
    show();
    EXPECT_TRUE(stateShows(kMixed)) << "3 is not even stored: the shown group derives it";

    // Only 41 was blocked, so allowing gives one signal; blocking then changes both rows and
    // brings the count to 3.
    group->setState(1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(stateShows(kAllowed));
    group->setState(2);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(stateShows(kBlocked));
    for (KDCategoryItem *row : rows())
        EXPECT_FALSE(row->isActive());
}

TEST_F(CategoryGroupTest, DisabledGroupShowsItsOwnBlockedImageAndIgnoresClicks)
{
    addRows({false, false});
    group->setState(2);
    group->disable();
    show();
    EXPECT_TRUE(stateShows(kBlockedDisabled));
    EXPECT_FALSE(stateButton->isEnabled());
    // On an enabled folded group this click would unfold it, so staying folded shows that the
    // click was ignored.
    QTest::mouseClick(stateButton, Qt::LeftButton);
    EXPECT_FALSE(group->isExpanded());
    for (KDCategoryItem *row : rows())
        EXPECT_FALSE(switchOf(row)->isEnabled());

    // Reset folds, enables and allows every row.
    QSignalSpy changed(group, &KDCategoryGroup::subCategoryChanged);
    group->reset();
    EXPECT_TRUE(stateButton->isEnabled());
    // Both rows were blocked before the group was disabled, so allowing them is a change that
    // reset reports once for each row.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(stateShows(kAllowed));
    for (KDCategoryItem *row : rows()) {
        EXPECT_TRUE(row->isActive());
        EXPECT_TRUE(switchOf(row)->isEnabled());
    }
}

TEST_F(CategoryGroupTest, RowsAreEnabledAndDisabledByIdAndADisabledRowShowsNoTick)
{
    addRows({true, true});
    show();
    group->showSubCategories();
    QApplication::processEvents();
    // The row pointers are taken once and used again after the calls below, which change rows but
    // neither add nor remove any.
    const auto found = rows();
    QSignalSpy changed(group, &KDCategoryGroup::subCategoryChanged);
    group->disableSubCategory(id(41));
    group->disableSubCategory(id(77)); // no such row
    EXPECT_TRUE(found[0]->isActive());
    EXPECT_FALSE(found[1]->isActive());
    EXPECT_FALSE(switchOf(found[1])->isEnabled());
    EXPECT_TRUE(
        kittest::showsImage(switchOf(found[1]), QStringLiteral(":/images/BlockSmallDisable.png")));
    EXPECT_EQ(changed.count(), 0) << "locking a line is no change by the parent";
    // The group's own header also has a labelName, so the search starts from the row.
    auto *name = kdtest::child<QLabel>(found[1], QStringLiteral("labelName"));
    EXPECT_TRUE(name->styleSheet().contains("color:rgb(180,180,180)")) << "the blocked colour";

    // Row 41 was added as allowed and comes back allowed, although it showed as blocked while it
    // was disabled.
    group->enableSubCategory(id(41));
    EXPECT_TRUE(found[1]->isActive());
    EXPECT_TRUE(switchOf(found[1])->isEnabled());
    EXPECT_TRUE(name->styleSheet().contains("color:rgb(111,111,111)")) << "the allowed colour";
}

// A locked ("Bloqué") group shows every line of it blocked, whatever the lines
// held, and reports nothing; its switches cannot be clicked back.
TEST_F(CategoryGroupTest, LockedGroupShowsNoAllowedTickOnItsLines)
{
    // Mixing allowed and blocked rows makes the check count: 40 and 42 must change their look,
    // while 41 is blocked from the start.
    addRows({true, false, true});
    show();
    group->showSubCategories();
    QApplication::processEvents();
    QSignalSpy changed(group, &KDCategoryGroup::subCategoryChanged);
    group->disable();
    QApplication::processEvents();
    for (KDCategoryItem *row : rows()) {
        EXPECT_FALSE(row->isActive());
        EXPECT_TRUE(
            kittest::showsImage(switchOf(row), QStringLiteral(":/images/BlockSmallDisable.png")));
        // A click that got through would flip the row to allowed and send a signal, so both the
        // state here and the count below would show it.
        QTest::mouseClick(switchOf(row), Qt::LeftButton);
        EXPECT_FALSE(row->isActive());
    }
    EXPECT_EQ(changed.count(), 0);
}

// A name is cut only when its full text is not narrower than the label. One long word is kept
// whole and gets the dots, a name of five words keeps two, and the tool tip holds the full name in
// each case.
TEST_F(CategoryGroupTest, LongNamesKeepTheirFirstTwoWords)
{
    auto *label = kdtest::child<QLabel>(group, QStringLiteral("labelName"));
    const QFontMetrics metrics(label->font());
    const struct
    {
        QString name;
        QString shown;
    } cases[] = {
        {QStringLiteral("Jeux"), QStringLiteral("Jeux")},
        {QStringLiteral("Anticonstitutionnellementinterminable"),
         QStringLiteral("Anticonstitutionnellementinterminable ...")},
        {QStringLiteral("Contenus pour adultes et rencontres"),
         QStringLiteral("Contenus pour ...")},
    };
    for (const auto &c : cases) {
        group->setName(c.name);
        EXPECT_EQ(label->text(), c.shown);
        EXPECT_EQ(label->toolTip(), c.name);
        // The widths depend on the font in use. This ties each case to its purpose: a name that
        // fits must be shown unchanged, and one that does not must be shortened.
        EXPECT_EQ(metrics.horizontalAdvance(c.name) < label->width(), c.name == c.shown)
            << "the case must be measured as it is meant";
    }
}

TEST_F(CategoryGroupTest, HeaderImageFollowsTheGroupId)
{
    auto *image = kdtest::child<KDLabelImage>(group, QStringLiteral("labelImage"));
    // The first four ids have a header image of their own; the other four, 5 among them, share the
    // portrait.
    const struct
    {
        int id;
        const char *path;
    } cases[] = {
        {111, ":/images/Parent_Sex.png"},       {113, ":/images/Parent_Violence.png"},
        {100, ":/images/Parent_NewPortal.png"}, {114, ":/images/Parent_SocialNetwork.png"},
        {108, ":/images/Portrait.png"},         {109, ":/images/Portrait.png"},
        {110, ":/images/Portrait.png"},         {5, ":/images/Portrait.png"},
    };
    // One group goes through the ids in turn, so each new id must also replace the image left by
    // the one before.
    for (const auto &c : cases) {
        group->setCategoryID(id(c.id));
        EXPECT_EQ(group->getCategoryID(), id(c.id));
        // QImage's comparison takes the pixel format into account, so the file's image is
        // converted to the format expected from the pixmap.
        EXPECT_EQ(
            image->pixmap(Qt::ReturnByValue).toImage(),
            QImage(QLatin1String(c.path)).convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << c.id;
    }
}

TEST_F(CategoryGroupTest, RepairKeepsRowsBeingAddedAndDropsEntriesWithoutOne)
{
    group->connectRowsInserted();
    group->connectRowsInserted(); // still one connection
    // A list entry can get its widget only once it is in the list, so the insert signal comes
    // while the new row still has none. The repair must not remove the entry at that moment.
    addRows({true, false});
    ASSERT_EQ(list->count(), 2) << "adding a row is not mistaken for a broken entry";
    for (KDCategoryItem *row : rows())
        EXPECT_TRUE(row);

    // Entries without a row, however they came in, go at the next insert.
    list->insertItem(1, QStringLiteral("stray"));
    EXPECT_EQ(list->count(), 2);
    // With the list and its model silenced, the inserts cannot set off the repair, so two strays
    // pile up at the front: 2 rows and 2 strays make 4.
    list->blockSignals(true);
    list->model()->blockSignals(true);
    list->insertItem(0, QStringLiteral("first stray"));
    list->insertItem(0, QStringLiteral("second stray"));
    list->model()->blockSignals(false);
    list->blockSignals(false);
    ASSERT_EQ(list->count(), 4);
    // Runs the repair by hand. The strays sit at 0 and 1, so removing the first moves the second
    // into its place, and a loop that simply stepped on would miss it.
    group->rowAdded();
    EXPECT_EQ(list->count(), 2) << "two neighbouring entries without a row both go";
    for (KDCategoryItem *row : rows())
        EXPECT_TRUE(row);
}

} // namespace
