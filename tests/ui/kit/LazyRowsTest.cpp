// The lazy rows of a long list: the widgets alive stay bounded by the view
// however far the list was scrolled, a row replaced in the middle of the
// list leaves the other rows' items and widgets alone, and the row a parent
// is working in keeps its widget when it scrolls out of view.
#include "KDLazyRows.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kRowHeight = 20;
constexpr int kAhead = 10;

class LazyRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list.resize(300, 10 * kRowHeight);
        list.setUniformItemSizes(true);
        rows = new KDLazyRows(&list, kRowHeight, kAhead, [this](int row) {
            ++built;
            auto *label = new QLabel(texts.value(row));
            label->setObjectName(QStringLiteral("row"));
            return label;
        });
        for (int i = 0; i < 3000; ++i)
            texts << QStringLiteral("row %1").arg(i, 4, 10, QLatin1Char('0'));
        for (const QString &text : qAsConst(texts))
            list.addItem(item(text));
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        rows->fill();
    }
    QListWidgetItem *item(const QString &text) const
    {
        auto *made = new QListWidgetItem();
        made->setData(Qt::UserRole, text);
        made->setSizeHint(QSize(300, kRowHeight));
        return made;
    }
    // The row widgets that exist, once the released ones are gone.
    int liveWidgets()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return list.viewport()->findChildren<QLabel *>(QStringLiteral("row")).size();
    }
    void scrollThrough()
    {
        QScrollBar *bar = list.verticalScrollBar();
        for (bar->setValue(0); bar->value() < bar->maximum();
             bar->setValue(bar->value() + bar->pageStep()))
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Whether every row in view shows its own text.
    bool viewShowsItsRows()
    {
        const int first = list.verticalScrollBar()->value();
        for (int row = first; row < std::min(list.count(), first + 10); ++row) {
            auto *label = qobject_cast<QLabel *>(list.itemWidget(list.item(row)));
            if (!label || label->text() != list.item(row)->data(Qt::UserRole).toString())
                return false;
        }
        return true;
    }
    // Replaces the list's rows by `after`, as an owner keeping its texts does.
    void replaceBy(const QStringList &after)
    {
        const QStringList before = texts;
        texts = after;
        rows->replaceRows(
            before.size(), after.size(),
            [&](int oldRow, int newRow) { return before.at(oldRow) == after.at(newRow); },
            [&](int row) { return item(after.at(row)); });
        rows->fill();
    }

    QListWidget list;
    KDLazyRows *rows = nullptr;
    QStringList texts;
    int built = 0;
};

// About three views' worth (the view, and one on either side) at most.
constexpr int kBound = 3 * (10 + 2) + 2;

TEST_F(LazyRowsTest, AFullScrollLeavesTheWidgetsBoundedByTheView)
{
    EXPECT_LE(liveWidgets(), kBound);
    scrollThrough();
    EXPECT_GE(built, 3000);
    EXPECT_LE(liveWidgets(), kBound);
    EXPECT_EQ(int(rows->builtRows().size()), liveWidgets());
    EXPECT_TRUE(viewShowsItsRows());
    // Back at the top, the first rows are built again and show their texts.
    list.scrollToTop();
    QCoreApplication::processEvents();
    EXPECT_TRUE(viewShowsItsRows());
    EXPECT_LE(liveWidgets(), kBound);
}

TEST_F(LazyRowsTest, AnAddOrARemovalTouchesOneRowAndKeepsTheOthersWidgets)
{
    scrollThrough();
    list.scrollToItem(list.item(1500), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    const int top = list.verticalScrollBar()->value();
    QListWidgetItem *above = list.item(top + 2);
    QListWidgetItem *below = list.item(top + 3);
    QWidget *belowWidget = list.itemWidget(below);
    ASSERT_NE(belowWidget, nullptr);

    struct Case
    {
        const char *name;
        int at; // where the row goes in or comes out
        bool adds;
        int count; // rows afterwards
    };
    for (const Case &c : {Case{"add", top + 3, true, 3001}, Case{"remove", top + 3, false, 3000}}) {
        SCOPED_TRACE(c.name);
        QStringList after = texts;
        if (c.adds)
            after.insert(c.at, QStringLiteral("row 1500 and a half"));
        else
            after.removeAt(c.at);
        built = 0;
        replaceBy(after);
        EXPECT_EQ(list.count(), c.count);
        // Only the new row, if any, was built; the rows around kept their
        // items and widgets.
        EXPECT_LE(built, c.adds ? 1 : 0);
        EXPECT_EQ(list.item(top + 2), above);
        EXPECT_EQ(list.item(c.adds ? top + 4 : top + 3), below);
        EXPECT_EQ(list.itemWidget(below), belowWidget);
        EXPECT_TRUE(viewShowsItsRows());
        EXPECT_LE(liveWidgets(), kBound);
    }
}

// Different lists share no rows: every row is replaced, and the widgets
// stay as few.
TEST_F(LazyRowsTest, AWholeNewListReplacesEveryRow)
{
    scrollThrough();
    QStringList other;
    for (int i = 0; i < 2000; ++i)
        other << QStringLiteral("other %1").arg(i);
    replaceBy(other);
    list.scrollToTop();
    QCoreApplication::processEvents();
    EXPECT_EQ(list.count(), 2000);
    EXPECT_TRUE(viewShowsItsRows());
    EXPECT_LE(liveWidgets(), kBound);
}

// The row being typed into (the current row) keeps its widget however far
// the list scrolls: an edit in progress lives in it.
TEST_F(LazyRowsTest, TheRowBeingTypedIntoKeepsItsWidgetOutOfView)
{
    QListWidget edits;
    edits.resize(300, 10 * kRowHeight);
    auto *lazy = new KDLazyRows(&edits, kRowHeight, kAhead,
                                [](int row) { return new QLineEdit(QString::number(row)); });
    for (int i = 0; i < 1000; ++i)
        edits.addItem(item(QString::number(i)));
    edits.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edits));
    edits.activateWindow();
    QCoreApplication::processEvents();
    lazy->fill();
    auto *typing = qobject_cast<QLineEdit *>(lazy->widgetAt(1));
    ASSERT_TRUE(typing);
    typing->setFocus();
    QCoreApplication::processEvents();
    // Typing in a row makes it the current row.
    ASSERT_EQ(edits.currentRow(), 1);
    ASSERT_EQ(QApplication::focusWidget(), typing);
    typing->setText(QStringLiteral("being typed"));

    QScrollBar *bar = edits.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 900);
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(edits.itemWidget(edits.item(1)), typing);
    EXPECT_EQ(typing->text(), QStringLiteral("being typed"));
    EXPECT_EQ(edits.itemWidget(edits.item(2)), nullptr);
    EXPECT_NE(edits.itemWidget(edits.item(999)), nullptr);
}

} // namespace
