// The categories page of a child's settings: the category list painted with
// the child's stored states, and the SafeSearch switch. The parent's changes
// collect in an edited copy of the child's category map and leave only on
// submit: first the SafeSearch state, then the categories whose allowed
// state differs from what the service stores.
#pragma once

#include "KDCategoryID.h"
#include "KDClientData.h"
#include "KDLanguageSetup.h"
#include "KDSettingsPage.h"

#include <QWidget>
#include <cstdint>

namespace Ui {
class KDChildCategory;
}

namespace KD {
// Replaces the widget's whole style sheet by the palette colour as text colour.
void setWidgetTextColor(QWidget *widget, int paletteIndex);
} // namespace KD

class KDChildCategory : public QWidget, public KDLanguageSetup, public KDSettingsPage
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    explicit KDChildCategory(QWidget *parent = nullptr);
    ~KDChildCategory() override;

    QWidget *pageWidget() override { return this; }
    bool loadData(uint32_t userID) override;
    bool isDataChanged() override;
    bool isDataComplete() override;
    void submitData() override;

    void setHeaderColor(int paletteIndex);

signals:
    void done();
    void subCategoryChanged(KD::CategoryID parentID, KD::CategoryID ID, bool isActive);

public slots:
    void toggleActive();
    void toggleInactive();
    void changeSubCategory(KD::CategoryID parentID, KD::CategoryID ID, bool isActive);

private slots:
    void on_pushButtonReturn_clicked();

private:
    Ui::KDChildCategory *ui;
    uint32_t userID = 0;
    KDCategoryMap categories;
    bool safeSearch = false;
    bool isProcessing = false;
};
