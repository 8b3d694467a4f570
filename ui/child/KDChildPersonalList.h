// The sites page of a child's settings: the child's allowed and blocked web
// addresses as two lists of editable rows. The page edits a copy; on save it
// compares its lists with what the service stores and sends only the
// differences. Addresses are checked against a fixed pattern and brought to
// one normal form before they enter a list, and an address is never in both.
#pragma once

#include "KDLanguageSetup.h"
#include "KDMessageBox.h"
#include "KDSettingsPage.h"

#include <QRect>
#include <QStringList>
#include <QWidget>
#include <cstdint>

namespace Ui {
class KDChildPersonalList;
}

class QListWidget;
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

    // The form an address is kept in: trimmed, lower case, without scheme,
    // "www.", first backslash and trailing slashes.
    static QString normalizeURL(const QString &text);
    // Whether the whole text is a web address the filter can take.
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
    // One of the two lists with its widgets, so that each step is written
    // once for both.
    struct Side
    {
        QStringList *addresses;
        QString *oldText;
        bool *editingFlag;
        QListWidgetItem **clickedItem;
        bool *shown;
        QListWidget *list;
        class QLineEdit *field;
        class KDPushButton *button;
        const QString *enabledStyle;
        const QString *disabledStyle;
        bool allowed;
    };
    Side blockedSide();
    Side allowedSide();

    void addURL(bool allowed);
    bool checkEditedURL(const QString &text, bool trimSlash);
    void removeSameDomainBlocked(const QString &address);
    void sortAndUpdate(const Side &side);
    void sortAndUpdateBlackList();
    void sortAndUpdateWhiteList();
    void rearrangeElements();
    void updateNumberWhiteSite();
    void updateNumberBlackSite();
    void setWidgetItemStatus(QListWidget *list, bool enabled);
    void setInputsLocked(bool locked);
    void setButtonEnabled(const Side &side, bool enabled);
    void selectRow(const Side &side, const Side &other, QListWidgetItem *current);
    void editingText(const Side &side, const Side &other, bool editing, bool changed);
    void deleteItem(const Side &side);
    void fillFromCache();
    void normalizeData();
    bool sendChanges(const char *method, const std::vector<std::u16string> &urls,
                     const std::vector<bool> &allowed, const std::vector<bool> &add);
    KDMessageBox::Result showMessage(const char *key, bool yesNo = false, bool onPage = false);

    Ui::KDChildPersonalList *ui;
    QStringList blockedAddresses;
    QStringList allowedAddresses;
    QString oldBlockedText;
    QString oldAllowedText;
    QString blockDisabledStyle;
    QString blockEnabledStyle;
    QString allowDisabledStyle;
    QString allowEnabledStyle;
    bool editingBlocked = false;
    bool editingAllowed = false;
    uint32_t userID = 0;
    QWidget *host = nullptr;
    QListWidgetItem *clickedBlockedItem = nullptr;
    QListWidgetItem *clickedAllowedItem = nullptr;
    bool returnBusy = false;
    bool allowBusy = false;
    bool blockBusy = false;
    bool allowedShown = false;
    bool blockedShown = false;
    bool rowCheckRunning = false;
    bool blockedRebuildPending = false;
    bool allowedRebuildPending = false;
    QRect initialAllowedList;
    QRect initialBlockedList;
    QRect initialBlockButton;
    QRect initialBlockField;
    QRect initialBlockLabel;
};
