// The sites page of a child's settings: the child's allowed and blocked web
// addresses as two lists of editable rows. The page edits a copy; on save it
// compares its lists with what the service stores and sends only the
// differences. Addresses are checked against a fixed pattern and brought to
// one normal form before they enter a list, and an address is never in both.
#pragma once

#include "KDLanguageSetup.h"
#include "KDMessageBox.h"
#include "KDSettingsPage.h"

#include <QStringList>
#include <QWidget>
#include <cstdint>

namespace Ui {
class KDChildPersonalList;
}

namespace KD {
struct SiteListChanges;
}

class KDSiteListPanel;
class KDURLLine;
class QListWidgetItem;

class KDChildPersonalList : public QWidget, public KDLanguageSetup, public KDSettingsPage
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    explicit KDChildPersonalList(QWidget *parent = nullptr);
    ~KDChildPersonalList() override;

    QWidget *pageWidget() override { return this; }
    bool loadData(uint32_t userID) override;
    bool isDataChanged() override;
    bool isDataComplete() override;
    bool isDataValid() override { return true; }
    void submitData() override;
    bool endEditing(const QPoint &position) override;
    void setLocked(bool locked) override;
    void setCommonScreen(QWidget *host);

    // The site lists' rules (KDSiteListRules.h) under the page's names.
    static QString normalizeURL(const QString &text);
    static bool checkURLFormat(const QString &text);

signals:
    void returnPressed();

public slots:
    void deleteAuthoriseItem();
    void deleteBlockItem();
    void editingTextWhiteList(bool editing, bool changed);
    void editingTextBlackList(bool editing, bool changed);
    void selectedWhiteItem(QListWidgetItem *item);
    void selectedBlackItem(QListWidgetItem *item);

private slots:
    void on_pushButtonSiteAuthorise_clicked();
    void on_pushButtonSiteBlock_clicked();
    void on_lineEditSiteAuthorise_returnPressed();
    void on_lineEditSiteBlock_returnPressed();
    void on_lineEditSiteAuthorise_textChanged(const QString &text);
    void on_lineEditSiteBlock_textChanged(const QString &text);
    void on_listWidgetListSiteAuthorise_currentItemChanged(QListWidgetItem *current,
                                                           QListWidgetItem *previous);
    void on_listWidgetListSiteBlock_currentItemChanged(QListWidgetItem *current,
                                                       QListWidgetItem *previous);
    void on_pushButtonHelp_clicked();
    void on_pushButtonReturn_clicked();

private:
    void addURL(KDSiteListPanel *panel);
    bool checkEditedURL(const QString &text, bool trimSlash);
    void removeSameDomainBlocked(const QString &address);
    void sortAndUpdate(KDSiteListPanel *panel);
    void sortAndUpdateBlackList();
    void sortAndUpdateWhiteList();
    void rearrangeElements();
    void setInputsLocked(bool locked);
    void connectRow(KDURLLine *row, bool allowed);
    void selectRow(KDSiteListPanel *panel, KDSiteListPanel *other, QListWidgetItem *current);
    void editingText(KDSiteListPanel *panel, KDSiteListPanel *other, bool editing, bool changed);
    void deleteItem(KDSiteListPanel *panel);
    void fillFromCache();
    void normalizeData();
    bool sendChanges(const char *method, const KD::SiteListChanges &changes);
    KDMessageBox::Result showMessage(const char *key, bool yesNo = false, bool onPage = false);

    // Built before the form, so that the form's slots by name find their
    // fields, buttons and lists.
    KDSiteListPanel *allowedPanel;
    KDSiteListPanel *blockedPanel;
    Ui::KDChildPersonalList *ui;
    uint32_t userID = 0;
    QWidget *host = nullptr;
    bool returnBusy = false;
    bool allowBusy = false;
    bool blockBusy = false;
    bool rowCheckRunning = false;
    bool blockedRebuildPending = false;
    bool allowedRebuildPending = false;
};
