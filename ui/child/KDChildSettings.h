// One child's settings in the parent mode: the header (avatar, name, level,
// back button), five tab buttons and the page area. Before the parent leaves
// a page the container runs the leave check: it asks the pages whether
// anything changed, is complete and valid, offers to save, complete or
// cancel; after a cancel it reloads every page from the service, after a
// save only the saved page from the cache.
// The container builds a tab's page the first time the tab is shown (the
// opening tab at once): a page never shown costs nothing, and one that was
// never built holds no change to ask about or save. A page built after a
// child was loaded loads that child as it is built. Pages can also be plugged
// in with setPage; a tab without a page switches and shows an empty area.
#pragma once

#include "KDLanguageSetup.h"
#include "KDMessageBox.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

namespace Ui {
class KDChildSettings;
}
class KDSettingsPage;
struct KDUserInfo;
class KDPushButton;
class TipsDialog;

class KDChildSettings : public QWidget, public KDLanguageSetup
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    enum Tab { TabActivity = 0, TabPlanning = 1, TabCategories = 2, TabSites = 3, TabAccount = 4 };
    static constexpr int TabCount = 5;

    explicit KDChildSettings(QWidget *parent = nullptr);
    ~KDChildSettings() override;

    // Takes the page of a tab (replacing any earlier one) and places it in
    // the page area, shown only while its tab is current. A page widget's
    // return signals (returnPressed(), done(), doneEditing()) end the page;
    // an account page's deleteRequested(uint32_t) deletes the profile.
    void setPage(int tab, std::unique_ptr<KDSettingsPage> page);
    // The page of a tab, built (and loaded with the shown child) now if its
    // tab was never shown.
    KDSettingsPage *page(int tab);
    // Whether the tab's page exists yet, without building it.
    bool isPageBuilt(int tab) const;

    void setCommonScreen(QWidget *host);
    void activateAllWindows();
    void closeTips();
    bool endUrlEditing(const QPoint &position);
    int currentTab() const { return m_currentTab; }
    uint32_t userId() const { return m_userId; }

    // After the data manager replaced its whole cache (a fresh import), the
    // shown child's record and SafeSearch are read again so that the pages
    // compare their widgets with the service's state, not with defaults. The
    // widgets, and so any unsaved edit, stay as they are.
    void reimportShownUser();

    // The process-wide switch for the tabs' tips slideshows (on at start).
    static bool tipsEnabled;

public slots:
    bool loadData(uint32_t userID);
    bool resetData();
    void deleteProfile(uint32_t userID);
    bool confirmSavingData();

signals:
    void userDeleted();
    void doneEditing();
    void tabChanged();
    void lockParent(bool lock);

private slots:
    void submitData();
    KDMessageBox::Result showConfirmationPopUp(QString title, QString mainText, QString yesText,
                                               QString noText);
    void on_pushButtonBack_clicked();
    void showScreenFiltre();
    void on_btActivite_clicked();
    void on_btPlanning_clicked();
    void on_btCategories_clicked();
    void on_btSites_clicked();
    void on_btParametres_clicked();

private:
    void showHeader(const KDUserInfo &info);
    // After a save only the saved page (and the header) shows the cache
    // again; the other pages did not change.
    void reloadAfterSave(int savedTab, int levelBefore);
    bool isDataChanged();
    bool leaveCheck();
    void lockScreen(bool lock);
    void switchToTab(int tab);
    void showOnlyPage(int tab);
    // Builds the tab's own page when it has none yet.
    void ensurePage(int tab);
    bool isPageVisible(int tab) const;
    KDPushButton *tabButton(int tab) const;
    void applyTabStyle(int tab, bool selected);

    Ui::KDChildSettings *ui;
    QWidget *commonScreen = nullptr;
    std::array<std::unique_ptr<KDSettingsPage>, TabCount> pages;
    uint32_t m_userId = 0;
    // The child the pages were last loaded with: a page built later loads
    // it as it is built.
    bool m_pagesLoaded = false;
    uint32_t m_pagesUserId = 0;
    int m_currentTab = TabActivity;
    TipsDialog *tipsDialog = nullptr;
    std::array<bool, TabCount> tipsPending = {false, true, true, true, true};
};
