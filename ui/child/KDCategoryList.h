// The scrolling list of web-category groups on a child's categories page: one
// foldable group row per group with its category lines, only one group
// unfolded at a time. Every change the parent makes to a category leaves as
// one signal with the group id, the category id and the new allowed state;
// painting a child's stored state onto the rows is left to the page, through
// the operations below. The list keeps no per-child data.
#pragma once

#include "KDCategoryID.h"
#include "KDCategoryRecord.h"
#include "KDLanguageSetup.h"

#include <QFrame>

#include <map>
#include <vector>

class KDCategoryGroup;
class QListWidgetItem;
namespace Ui {
class KDCategoryList;
}

class KDCategoryList : public QFrame, public KDLanguageSetup
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    explicit KDCategoryList(QWidget *parent = nullptr);
    ~KDCategoryList() override;

    // The tree the rows are built from: the service's, or the built-in one
    // when the service gives none. Refilled each time a list is built.
    static std::vector<KDCategoryGroupRecord> categoryGroups;
    // Replaces categoryGroups by the built-in tree of twelve groups.
    static void genHardcodedData();

    void addCategoryGroup(KD::CategoryID id, const QString &name, bool isAllow);
    // Adds the line to every group row with that id; none matching drops it.
    void addCategory(KD::CategoryID groupID, KD::CategoryID id, const QString &name, bool isAllow,
                     const QString &description);
    void enableAllCategories();
    void disableAllCategories();
    // 1 allows and 2 blocks every line of each row with that id.
    void setCategoryState(KD::CategoryID id, int state);
    void refreshGroupStates();
    bool removeNullRows();

signals:
    void subCategoryChanged(KD::CategoryID parentID, KD::CategoryID ID, bool isActive);

public slots:
    void reset();
    void enableCategory(KD::CategoryID id);
    void disableCategory(KD::CategoryID id);
    void enableSubCategory(KD::CategoryID id, KD::CategoryID subID);
    void disableSubCategory(KD::CategoryID id, KD::CategoryID subID);
    void allowCategory(KD::CategoryID id, bool isAllow);
    void allowSubCategory(KD::CategoryID subID, bool isAllow);
    void repositionAfterShowed(KD::CategoryID id);
    void repositionAfterHided(KD::CategoryID id);

private slots:
    void subCategoryChange(KD::CategoryID ID, bool isActive);
    void rowAdded();

private:
    static void fillCategoryGroups();
    KDCategoryGroup *firstRow(KD::CategoryID id) const;
    void restack();

    Ui::KDCategoryList *ui;
    std::vector<KDCategoryGroup *> rows;
    std::map<KDCategoryGroup *, QListWidgetItem *> rowItems;
    bool noDescription;
};
