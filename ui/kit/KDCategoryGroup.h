// One group of the category page: a header line (the group's image, its
// name, a fold arrow and a three-state allow/block button) over the list of
// its category lines. The group sums its lines up as all allowed (1), all
// blocked (2) or mixed (3), turns its button into allowing or blocking every
// line, and reports every line change, unfolding and folding by id. Storing
// the states and talking to the service belong to the page that holds it.
#pragma once

#include "KDCategoryID.h"
#include "KDColor.h"

#include <QFrame>
#include <vector>

class KDCategoryItem;
class QScrollBar;
namespace Ui {
class KDCategoryGroup;
}

class KDCategoryGroup : public QFrame
{
    Q_OBJECT

public:
    explicit KDCategoryGroup(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KDCategoryGroup() override;

    // Also picks the header image of the group.
    void setCategoryID(KD::CategoryID id);
    KD::CategoryID getCategoryID() const;
    void setName(const QString &text);
    void addSubCategory(KD::CategoryID id, const QString &text, bool isAllow,
                        const QString &description);
    // 1 allows and 2 blocks every line; 3 is ignored.
    void setState(int value);
    // Only chooses which name colour applies.
    void setAllowed(bool value);
    void setNameColors(KDColor::Color allowedColor, KDColor::Color blockedColor);
    void setItemColors(KDColor::Color first, KDColor::Color second);
    void alignExpandButton(bool value);
    bool isExpanded() const;
    int getHeight() const;
    QScrollBar *subCategoryScrollBar() const;
    // Lets the group drop list entries that lack their line; calling it
    // again keeps a single connection.
    void connectRowsInserted();
    // Sums the lines up again, from the state the group already holds: it
    // only ever moves from all-one-way to mixed here.
    void updateState();

signals:
    void subCategoriesShowed(KD::CategoryID ID);
    void subCategoriesHidden(KD::CategoryID ID);
    void subCategoryChanged(KD::CategoryID ID, bool isActive);

public slots:
    void showSubCategories();
    void hideSubCategories();
    void changeToNextState();
    void enable();
    void disable();
    void enableSubCategory(KD::CategoryID id);
    void disableSubCategory(KD::CategoryID id);
    void allowSubCategory(KD::CategoryID id, bool isAllow);
    void reset();
    void rowAdded();

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void categoryItemChanged();

private:
    KDCategoryItem *findRow(KD::CategoryID id) const;
    void applyStateStyle(int value);
    void updateNameStyle();
    void applyItemColors();
    void repairRows();

    Ui::KDCategoryGroup *ui;
    bool expanded;
    bool disabled;
    bool allowed;
    int currentHeight;
    int state;
    QString name;
    KD::CategoryID categoryId;
    QString nameColorAllowed;
    QString nameColorBlocked;
    QString firstRowColor;
    QString secondRowColor;
    std::vector<KDCategoryItem *> rows;
    // Set while a line's list entry is appended and not yet given its line,
    // when the repair must leave that entry alone.
    bool addingRow;
};
