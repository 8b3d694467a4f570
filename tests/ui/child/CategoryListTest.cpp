// The category list against the simulated service: where its groups come
// from, how its rows stack and fold, what it relays, and the states it shows.
#include "DataManagerFixture.h"
#include "ImageTestSupport.h"
#include "KdTestSupport.h"
#include "ScreenTestSupport.h"

#include "KDButtonToggle.h"
#include "KDCategoryGroup.h"
#include "KDCategoryItem.h"
#include "KDCategoryList.h"
#include "KDLanguage.h"
#include "KDPushButton.h"

#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>
#include <set>

namespace {

KD::CategoryID cid(int value)
{
    return KD::CategoryID(value);
}

// The default profiles text "18,0" is the one the built-in tree gives to id 29 and id 69, so a
// test spells out profiles only when they matter to it.
KDCategoryRecord category(int id, const char16_t *name, const char16_t *profiles = u"18,0")
{
    return {cid(id), name, profiles};
}

// Each test sets the service's tree on the model first and calls build() afterwards, because the
// list takes its groups while it is being constructed. The helpers below read through widget, so
// they need build() to have run.
class CategoryListTest : public kdtest::DataManagerTest
{
protected:
    void SetUp() override
    {
        kdtest::DataManagerTest::SetUp();
        kdtest::loadShippedTexts();
    }

    void TearDown() override
    {
        // The list goes before the base fixture takes down what the list was built on; left to the
        // member's destructor, it would outlive that teardown.
        list.reset();
        kdtest::DataManagerTest::TearDown();
    }

    // Pass false when a test only reads texts and object names; clicks and row geometry are
    // checked on an exposed window.
    void build(bool shown = true)
    {
        list = std::make_unique<KDCategoryList>();
        widget = kdtest::child<QListWidget>(list, QStringLiteral("listWidgetCategory"));
        ASSERT_TRUE(widget);
        if (shown) {
            list->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        }
    }

    // One pointer per list entry, in display order and null where an entry carries no row, so an
    // index here is also the entry's index in widget. The vector is a snapshot: take it again
    // after rows are added or removed.
    std::vector<KDCategoryGroup *> rows() const
    {
        std::vector<KDCategoryGroup *> found;
        for (int i = 0; i < widget->count(); ++i)
            found.push_back(qobject_cast<KDCategoryGroup *>(widget->itemWidget(widget->item(i))));
        return found;
    }

    static std::vector<KDCategoryItem *> lines(KDCategoryGroup *row)
    {
        auto *inner = kdtest::child<QListWidget>(row, QStringLiteral("listWidgetSubCat"));
        std::vector<KDCategoryItem *> found;
        // The test on inner makes a row without an inner list come back with no lines instead of
        // being dereferenced.
        for (int i = 0; inner && i < inner->count(); ++i)
            found.push_back(qobject_cast<KDCategoryItem *>(inner->itemWidget(inner->item(i))));
        return found;
    }

    // The search stays within one row because the same category id can stand in several rows;
    // nullptr means this row has no such line.
    static KDCategoryItem *line(KDCategoryGroup *row, int id)
    {
        for (KDCategoryItem *item : lines(row)) {
            if (item->getCategoryID() == cid(id))
                return item;
        }
        return nullptr;
    }

    static QLabel *nameLabel(QWidget *row)
    {
        return kdtest::child<QLabel>(row, QStringLiteral("labelName"));
    }

    static KDButtonToggle *toggleOf(KDCategoryItem *item)
    {
        return kdtest::child<KDButtonToggle>(item, QStringLiteral("pushButtonToggle"));
    }

    static void click(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Every row sits right under the one before it, as high as it is, and its
    // list entry is as large as it.
    void expectStacked()
    {
        int top = 0;
        // The expected top is the sum of the heights above: with every row folded to a height h,
        // row 2 belongs at 2h, and unfolding row 1 pushes it down by exactly what row 1 gained. A
        // gap or an overlap therefore fails from the row where it starts.
        for (int i = 0; i < widget->count(); ++i) {
            KDCategoryGroup *row = rows()[size_t(i)];
            // The geometry is relative to the list's viewport, so these positions hold only while
            // the list is not scrolled.
            EXPECT_EQ(row->geometry(), QRect(0, top, 700, row->getHeight())) << "row " << i;
            EXPECT_EQ(widget->item(i)->sizeHint(), row->size()) << "row " << i;
            top += row->getHeight();
        }
    }

    std::unique_ptr<KDCategoryList> list;
    // Owned by the list and set again by each build().
    QListWidget *widget = nullptr;
};

TEST_F(CategoryListTest, AServiceWithoutCategoriesGivesTheBuiltInTwelveGroups)
{
    // An empty tree is the service's answer here, not a failed request; the list then falls back
    // to its built-in groups.
    model->setCategoryTree({});
    build();
    EXPECT_EQ(model->count(143), 1);

    // Display order, which is not numeric order. Other tests pick rows by these positions: 1 is
    // group 111, 2 is 113, 4 is 112, 7 is 102 and 10 is 107. The counts below run parallel to the
    // ids.
    const std::vector<int> groupIds = {103, 111, 113, 104, 112, 105, 100, 102, 106, 114, 107, 101};
    const std::vector<int> counts = {11, 3, 3, 1, 7, 1, 1, 3, 1, 1, 1, 32};
    // The groups belong to the class, not to one list, and hold what the latest build() loaded.
    const auto &groups = KDCategoryList::categoryGroups;
    // Both sizes are fatal checks because the loop below indexes the groups, the rows and the two
    // tables together.
    ASSERT_EQ(groups.size(), 12u);
    ASSERT_EQ(rows().size(), 12u);
    int total = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(int(groups[i].id), groupIds[i]);
        EXPECT_EQ(int(groups[i].subCategories.size()), counts[i]) << groupIds[i];
        KDCategoryGroup *row = rows()[i];
        EXPECT_EQ(int(row->getCategoryID()), groupIds[i]);
        EXPECT_FALSE(row->isExpanded());
        EXPECT_EQ(lines(row).size(), groups[i].subCategories.size());
        for (KDCategoryItem *item : lines(row))
            EXPECT_TRUE(item->isActive()) << int(item->getCategoryID());
        // With every line allowed, the group's button must show the allowed image; the state is
        // derived from the lines.
        EXPECT_TRUE(kittest::showsImage(kdtest::child<KDPushButton>(row, "buttonState"),
                                        ":/images/Authorise.png"));
        total += counts[i];
    }
    EXPECT_EQ(total, 65);
    EXPECT_EQ(groups[0].name, u"Can not get from service");
    EXPECT_EQ(nameLabel(rows()[0])->toolTip(), QStringLiteral("Can not get from service"));
    EXPECT_EQ(groups[0].subCategories[0].name, u"Alcool et tabac");

    // The last group's ages change for its four last categories.
    const auto &others = groups.back().subCategories;
    // The group has 32 entries, indexes 0 to 31. Index 27 is the last one with the wide ages and
    // index 28 opens the four last, so these two entries pin down where the change falls.
    EXPECT_EQ(int(others[27].id), 68);
    EXPECT_EQ(others[27].profiles, u"6,9,13,18,0");
    EXPECT_EQ(int(others[28].id), 69);
    EXPECT_EQ(others[28].profiles, u"18,0");
    EXPECT_EQ(others[31].name, u"Éducation sexuelle");

    // Ids the built-in tree leaves out never show.
    std::set<int> ids;
    for (const auto &group : groups)
        for (const auto &entry : group.subCategories)
            ids.insert(int(entry.id));
    // A set drops duplicates, so 65 distinct ids against the total of 65 entries shows that no id
    // stands in two built-in groups.
    EXPECT_EQ(ids.size(), 65u);
    for (int missing : {8, 25, 43, 51, 60, 66})
        EXPECT_FALSE(ids.count(missing)) << missing;

    EXPECT_TRUE(logged("Group: Can not get from service (ID: 103)\n"));
    // The log is compared as bytes, so the accented letter is written as its two UTF-8 bytes.
    EXPECT_TRUE(logged("  - Category: Nudit\xc3\xa9 (ID: 29) | Profiles: 18,0\n"));
    expectStacked();
}

TEST_F(CategoryListTest, AServiceTreeIsUsedUnchangedAndItsNamesShowAsPlainText)
{
    // The tree is chosen to differ from the built-in one: it uses id 8, which that tree leaves
    // out, an empty profiles text, the two ids with fixed names and a group without categories.
    // Any merging with the built-in groups, or filling in of defaults, would show.
    const std::vector<KDCategoryGroupRecord> tree = {
        {cid(120),
         u"Jeux <b>vidéo</b>",
         {category(8, u"Consoles", u""), category(64, u"Voeux"), category(0, u"Inconnus")}},
        {cid(103), u"Vide", {}},
    };
    model->setCategoryTree(tree);
    build();

    ASSERT_EQ(KDCategoryList::categoryGroups.size(), 2u);
    const auto &first = KDCategoryList::categoryGroups[0];
    EXPECT_EQ(first.name, u"Jeux <b>vidéo</b>");
    ASSERT_EQ(first.subCategories.size(), 3u);
    // The record keeps the service's name even for id 64, whose line shows another text further
    // down; the replacement happens only in the display.
    EXPECT_EQ(first.subCategories[1].name, u"Voeux");
    EXPECT_EQ(first.subCategories[0].profiles, u"");
    EXPECT_TRUE(KDCategoryList::categoryGroups[1].subCategories.empty());
    EXPECT_TRUE(logged("  - Category: Consoles (ID: 8) | Profiles: \n"));

    ASSERT_EQ(rows().size(), 2u);
    KDCategoryGroup *games = rows()[0];
    EXPECT_EQ(int(games->getCategoryID()), 120);
    // Names come from the service, so the label must not interpret them: the tags in this one have
    // to appear as typed characters.
    EXPECT_EQ(nameLabel(games)->textFormat(), Qt::PlainText);
    EXPECT_EQ(lines(games).size(), 3u);
    // An empty group still gets its row, just without lines.
    EXPECT_TRUE(lines(rows()[1]).empty());

    // Two ids keep their own names whatever the service calls them.
    const auto lineName = [](KDCategoryItem *item) {
        return kdtest::child<QLabel>(item, QStringLiteral("labelName"))->toolTip();
    };
    EXPECT_EQ(lineName(line(games, 8)), QStringLiteral("Consoles"));
    EXPECT_EQ(lineName(line(games, 64)), QStringLiteral("Cartes de vœux"));
    EXPECT_EQ(lineName(line(games, 0)), QStringLiteral("Sites non catégorisés par le Tutelio"));
    for (QLabel *label : line(games, 8)->findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
}

TEST_F(CategoryListTest, RowsAddedLaterKeepTheirEntryAndSharedIdsShareCategories)
{
    model->setCategoryTree({{cid(111), u"Sexe", {category(29, u"Nudité")}}});
    build();
    // Two rows are given the same id on purpose: the calls that follow address rows by group id,
    // not by position.
    list->addCategoryGroup(cid(150), QStringLiteral("Nouveau"), true);
    list->addCategoryGroup(cid(150), QStringLiteral("Nouveau bis"), true);
    list->addCategory(cid(150), cid(55), QStringLiteral("Jeux en ligne"), true, QString());
    list->addCategory(cid(199), cid(56), QStringLiteral("Sans groupe"), true, QString());

    ASSERT_EQ(widget->count(), 3);
    for (KDCategoryGroup *row : rows())
        ASSERT_TRUE(row);
    EXPECT_TRUE(line(rows()[1], 55));
    EXPECT_TRUE(line(rows()[2], 55));
    EXPECT_EQ(lines(rows()[0]).size(), 1u);

    // Entries without a row, even side by side, are cleared away.
    widget->model()->blockSignals(true);
    // With the model's signals blocked the list does not notice the insertions, so the empty
    // entries stay until removeNullRows() is called. Both go in at index 1 and end up at 1 and 2;
    // removing the first slides the second into its place, where a loop that simply moved on would
    // skip it.
    widget->insertItem(1, new QListWidgetItem);
    widget->insertItem(1, new QListWidgetItem);
    // The signals must be back on before the last step, which relies on the list noticing the new
    // entry by itself.
    widget->model()->blockSignals(false);
    EXPECT_TRUE(list->removeNullRows());
    EXPECT_EQ(widget->count(), 3);
    for (KDCategoryGroup *row : rows())
        EXPECT_TRUE(row);
    // and one inserted on its own goes at once.
    widget->addItem(new QListWidgetItem);
    // The count is read straight after the insertion with no event loop turn between, so the
    // removal has to happen within addItem() itself.
    EXPECT_EQ(widget->count(), 3);
}

TEST_F(CategoryListTest, OnlyOneGroupIsUnfoldedAndTheRowsRestackWithoutGaps)
{
    model->setCategoryTree({});
    build();
    KDCategoryGroup *sex = rows()[1];
    KDCategoryGroup *malicious = rows()[4];
    // The height before unfolding is the reference for the growth checked below.
    const int folded = sex->getHeight();

    QSignalSpy showed(sex, &KDCategoryGroup::subCategoriesShowed);
    click(kdtest::child<KDButtonToggle>(sex, QStringLiteral("buttonExpand")));
    ASSERT_EQ(showed.count(), 1);
    EXPECT_TRUE(sex->isExpanded());
    EXPECT_GT(sex->getHeight(), folded);
    expectStacked();

    click(kdtest::child<KDButtonToggle>(malicious, QStringLiteral("buttonExpand")));
    EXPECT_TRUE(malicious->isExpanded());
    // The first group folds without a click of its own: unfolding one group closes the one that
    // was open.
    EXPECT_FALSE(sex->isExpanded());
    for (KDCategoryGroup *row : rows())
        EXPECT_EQ(row->isExpanded(), row == malicious);
    expectStacked();

    // A second click on the same button folds the group again and leaves none unfolded.
    click(kdtest::child<KDButtonToggle>(malicious, QStringLiteral("buttonExpand")));
    EXPECT_FALSE(malicious->isExpanded());
    expectStacked();
}

TEST_F(CategoryListTest, ClicksOnALineAndOnTheGroupButtonAreRelayedWithTheGroupId)
{
    model->setCategoryTree({});
    build();
    KDCategoryGroup *violence = rows()[2];
    KDPushButton *state = kdtest::child<KDPushButton>(violence, QStringLiteral("buttonState"));
    // Each signal carries the group id, the category id and the new state, true for allowed.
    QSignalSpy changed(list.get(), &KDCategoryList::subCategoryChanged);

    // A folded group's button only unfolds it.
    click(state);
    EXPECT_TRUE(violence->isExpanded());
    EXPECT_EQ(changed.count(), 0);

    click(toggleOf(line(violence, 47)));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<KD::CategoryID>(), cid(113));
    EXPECT_EQ(changed[0][1].value<KD::CategoryID>(), cid(47));
    EXPECT_EQ(changed[0][2].toBool(), false);
    EXPECT_TRUE(kittest::showsImage(state, ":/images/Personality.png"));

    // Mixed goes to all allowed: only the blocked line changes.
    changed.clear();
    click(state);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][1].value<KD::CategoryID>(), cid(47));
    EXPECT_EQ(changed[0][2].toBool(), true);

    // All allowed goes to all blocked: every line of the group, once each.
    changed.clear();
    click(state);
    ASSERT_EQ(changed.count(), 3);
    // The count of three signals together with three distinct ids proves that each line was
    // reported exactly once.
    std::set<int> blocked;
    for (const QList<QVariant> &call : changed) {
        EXPECT_EQ(call[0].value<KD::CategoryID>(), cid(113));
        EXPECT_FALSE(call[2].toBool());
        blocked.insert(int(call[1].value<KD::CategoryID>()));
    }
    EXPECT_EQ(blocked, (std::set<int>{46, 47, 78}));
    EXPECT_TRUE(kittest::showsImage(state, ":/images/Blocked.png"));
}

TEST_F(CategoryListTest, StatesSetByThePageShowOnTheRows)
{
    model->setCategoryTree({});
    build();
    KDCategoryGroup *chat = rows()[7];
    KDCategoryGroup *search = rows()[10];
    KDPushButton *chatState = kdtest::child<KDPushButton>(chat, QStringLiteral("buttonState"));
    QSignalSpy changed(list.get(), &KDCategoryList::subCategoryChanged);

    // A blocked category, as a child's record holds it.
    list->allowSubCategory(cid(9), false);
    // Blocking a line and redrawing the group buttons are separate calls. The single signal
    // counted next shows that a change made from code is relayed like a click, with the group id
    // filled in, and that the refresh adds no signal.
    list->refreshGroupStates();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<KD::CategoryID>(), cid(102));
    EXPECT_FALSE(line(chat, 9)->isActive());
    EXPECT_TRUE(kittest::showsImage(chatState, ":/images/Personality.png"));

    // The mixed state is only ever derived; a group id is needed to lock a group.
    changed.clear();
    list->setCategoryState(cid(102), 3);
    // Id 9 is a category and not a group, so this call locks nothing. The line is still blocked
    // only because of the earlier allowSubCategory().
    list->disableCategory(cid(9));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(line(chat, 9)->isActive());
    EXPECT_TRUE(line(chat, 7)->isActive());
    EXPECT_TRUE(toggleOf(line(chat, 7))->isEnabled());

    // Locked by the level: a whole group, then a single line of another.
    list->setCategoryState(cid(107), 2);
    // State 2 has already blocked the group's lines; this adds the lock on their toggles. The
    // refresh then gives the button an image of its own for blocked and locked, distinct from the
    // plain blocked one.
    list->disableCategory(cid(107));
    list->refreshGroupStates();
    EXPECT_FALSE(line(search, 37)->isActive());
    EXPECT_FALSE(toggleOf(line(search, 37))->isEnabled());
    EXPECT_TRUE(kittest::showsImage(kdtest::child<KDPushButton>(search, "buttonState"),
                                    ":/images/CategoryGroupBlockedDisabled.png"));
    list->disableSubCategory(cid(102), cid(70));
    EXPECT_FALSE(toggleOf(line(chat, 70))->isEnabled());
    EXPECT_TRUE(toggleOf(line(chat, 7))->isEnabled());

    // A reset gives every row back to the parent, all allowed.
    list->reset();
    for (KDCategoryGroup *row : rows()) {
        EXPECT_FALSE(row->isExpanded());
        for (KDCategoryItem *item : lines(row)) {
            EXPECT_TRUE(item->isActive());
            EXPECT_TRUE(toggleOf(item)->isEnabled());
        }
    }

    list->disableAllCategories();
    for (KDCategoryGroup *row : rows())
        for (KDCategoryItem *item : lines(row))
            EXPECT_FALSE(toggleOf(item)->isEnabled());
    list->enableAllCategories();
    for (KDCategoryGroup *row : rows())
        for (KDCategoryItem *item : lines(row))
            EXPECT_TRUE(item->isActive() && toggleOf(item)->isEnabled());
}

TEST_F(CategoryListTest, TheTitleTakesItsTextsAndEveryKeyNamesAnObject)
{
    model->setCategoryTree({});
    // Texts and object names can be read without showing the window.
    build(false);
    EXPECT_EQ(list->objectName(), QStringLiteral("KDCategoryList"));
    EXPECT_EQ(kdtest::child<QLabel>(list, "labelCategory")->text(), QStringLiteral("CATÉGORIES"));
    EXPECT_EQ(kdtest::child<QLabel>(list, "labelStatus")->text(), QStringLiteral("STATUT"));
    EXPECT_TRUE(kdtest::child<QLabel>(list, "labelDescription")->text().isEmpty());

    // The French texts are compiled into the program's resources, which loadShippedTexts()
    // registered during SetUp().
    QFile file(QStringLiteral(":/KDFrench.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    // Depth 1 is the root element, depth 2 a group named after a class, and depth 3 a key within
    // it. Only keys at depth 3 are looked up as objects.
    int depth = 0;
    bool inGroup = false;
    int keys = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2)
                inGroup = xml.name() == QLatin1String("KDCategoryList");
            else if (depth == 3 && inGroup) {
                ++keys;
                // A key that matches no object in the list would be a text that is never shown, so
                // each one has to find an object of that name.
                EXPECT_TRUE(kdtest::maybeChild<QObject>(list, xml.name().toString()))
                    << xml.name().toString().toStdString();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // The exact count also catches a loop that checked nothing: a missing group, or a parse error
    // that ends the reading early, would leave fewer than three keys.
    EXPECT_EQ(keys, 3);
}

} // namespace
