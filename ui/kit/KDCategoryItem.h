// One category line of a category group: its name, its description and an
// allow/block switch. The line's texts are grey while it counts as allowed
// and light grey while it does not; the colours follow the flag only when the
// line is enabled, disabled or recoloured, not on every click.
#pragma once

#include "KDCategoryID.h"

#include <QFrame>

namespace Ui {
class KDCategoryItem;
}

class KDCategoryItem : public QFrame
{
    Q_OBJECT

public:
    explicit KDCategoryItem(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KDCategoryItem() override;

    void setCategoryID(KD::CategoryID id);
    KD::CategoryID getCategoryID() const;
    // The full name is the tool tip; a name too wide for its label shows its
    // first two words and " ...".
    void setName(const QString &text);
    void setDescription(const QString &text);
    // Without a description the name takes the description's room, whole.
    void setNameOnly(bool value);
    void setActive(bool value);
    bool isActive() const;
    // The line keeps its own two colours; the call only refreshes them.
    void setColors(const QString &first, const QString &second);
    void updateStyle();

public slots:
    // Both leave the switch's picture as it is.
    void enable();
    void disable();

signals:
    void actived();
    void inactived();

private slots:
    void toggleActive();
    void toggleInactive();

private:
    Ui::KDCategoryItem *ui;
    QString name;
    QString description;
    bool active;
    KD::CategoryID categoryId;
    QString allowedColor;
    QString blockedColor;
};

namespace KD {
// The text a label of the given font and width shows for a category or group
// name: whole when it fits, else cut after its second word with " ...".
QString shortCategoryName(const QString &name, const QFont &font, int width);
// Setting a style sheet re-polishes the widget and every child of it, even
// when the text is the one it already has: the category rows are painted
// with a child's values on every load, so they set a sheet only when it
// differs.
void setStyleSheetIfChanged(QWidget *widget, const QString &sheet);

// While one lives, the sheets given to setStyleSheetIfChanged are noted and
// only the last one of each widget is set when it ends: a load first resets
// every row and then paints the child's states, and a row that ends as it
// was would otherwise be re-polished twice. GUI thread only.
class CategoryStyleBatch
{
public:
    CategoryStyleBatch();
    ~CategoryStyleBatch();
    CategoryStyleBatch(const CategoryStyleBatch &) = delete;
    CategoryStyleBatch &operator=(const CategoryStyleBatch &) = delete;
};
} // namespace KD
