// The parent's settings, shown by the settings host in its parent mode: a
// black column with the parent's picture and the way back home, three tab
// captions (account, application, confidentiality) and the page area. Before
// the parent leaves a changed page, the page asks whether to save, complete
// or cancel; after a save or a cancel both data pages are read again from the
// data manager. Update events from the service pass through here to the
// updater page, whether the page is shown or not.
#pragma once

#include "KDLanguageSetup.h"
#include "KDMessageBox.h"

#include <QString>
#include <QWidget>

#include <string>

namespace Ui {
class KDParentSettings;
}
class KDParentConfidentiality;
class KDParentEditor;
class KDParentUpdater;
class TabButton;

class KDParentSettings : public QWidget, public KDLanguageSetup
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    enum Tab { TabEditor = 0, TabUpdater = 1, TabConfidentiality = 2 };

    explicit KDParentSettings(QWidget *parent = nullptr);
    ~KDParentSettings() override;

    // The dialog on which the pop-ups are centred.
    void setCommonScreen(QWidget *host);
    // True when the page may be left: nothing to save, saved, or the changes
    // cancelled; false when the parent stays on it.
    bool confirmSavingData();
    void activateAllWindows();
    bool isDataChanged();
    // The service is asked for the update and the updater tab is shown at
    // once, without asking about unsaved changes.
    void startUpdateDownload();
    void showUpdateProgress(int code, const std::u16string &text);
    void showCheckUpdateStatus(int status, const std::u16string &text);

    int currentTab() const { return m_currentTab; }
    KDParentEditor *editorPage() const { return editor; }
    KDParentUpdater *updaterPage() const { return updater; }
    KDParentConfidentiality *confidentialityPage() const { return confidentiality; }

public slots:
    bool loadData();
    void resetData();

signals:
    void doneEditing();
    void lockParent(bool lock);
    void backToMain();

private slots:
    void submitData();
    KDMessageBox::Result showConfirmationPopUp(QString title, QString mainText, QString yesText,
                                               QString noText);
    void on_pushButtonBack_clicked();
    void widgetEditorClick();
    void widgetUpdaterClick();
    void widgetConfidentialityClick();

private:
    bool leaveCheck();
    void changeTab(int tab);
    // Makes tab the current one: its caption alone selected, its page alone
    // shown.
    void showTab(int tab);
    TabButton *caption(int tab) const;
    QWidget *page(int tab) const;
    void lockScreen(bool lock);

    Ui::KDParentSettings *ui;
    QWidget *commonScreen = nullptr;
    KDParentEditor *editor;
    KDParentUpdater *updater;
    KDParentConfidentiality *confidentiality;
    int m_currentTab = TabEditor;
};
