// Names come from the service: a name that looks like markup shows as typed,
// in its label and in its tool tip.
#include "KDCategoryGroup.h"
#include "KDCategoryItem.h"
#include "KDListWidgetItem.h"
#include "KDStyle.h"
#include "KitTestSupport.h"

#include <QLabel>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// What a tool tip shows: Qt renders one that looks like markup as rich text.
QString shownToolTip(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

void expectShownAsTyped(QWidget *row, const char *labelName, const QString &name)
{
    auto *label = kdtest::child<QLabel>(row, QString::fromLatin1(labelName));
    ASSERT_NE(label, nullptr) << labelName;
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << labelName;
    EXPECT_EQ(shownToolTip(label->toolTip()), name) << labelName;
}

} // namespace

TEST(PlainNames, MarkupInANameShowsAsTyped)
{
    for (const QString &name : {QStringLiteral("Jeux <b>vidéo</b>"), QStringLiteral("Léa & Hugo"),
                                QStringLiteral("<img src=x>"), QStringLiteral("Camille")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(shownToolTip(KD::plainToolTip(name)), name);

        KDCategoryItem item;
        item.setName(name);
        expectShownAsTyped(&item, "labelName", name);

        KDCategoryGroup group;
        group.setName(name);
        expectShownAsTyped(&group, "labelName", name);

        KDListWidgetItem row;
        row.setUserName(name);
        expectShownAsTyped(&row, "labelUserName", name);
    }
}
