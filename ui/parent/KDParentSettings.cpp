/*
 * Keeps three pages behind tab captions and checks for unsaved input before a caption click
 * changes the page. The click goes through changeTab and confirmSavingData, and showTab then moves
 * the selection and the visible page. They share m_currentTab, which also decides which page
 * submitData sends. A save runs with the controls locked and ends by reading the data pages again.
 * Update events go straight to the updater page, and a requested download brings that page up
 * without the check.
 */
#include "KDParentSettings.h"

#include "KDConfirmationPopUp.h"
#include "KDCursor.h"
#include "KDHelper.h"
#include "KDLanguage.h"
#include "KDLogLine.h"
#include "KDLooks.h"
#include "KDParentConfidentiality.h"
#include "KDParentEditor.h"
#include "KDParentUpdater.h"
#include "KDTraceScope.h"
#include "TabButton.h"
#include "ui_KDParentSettings.h"

#include <functional>
#include <system_error>

using KD::commonText;

namespace {

// Calls run when the scope ends, by return or by exception. run must hold a callable: an empty
// std::function throws when called, and a throw out of this destructor ends the program.
struct OnExit
{
    std::function<void()> run;
    ~OnExit() { run(); }
};

} // namespace

KDParentSettings::KDParentSettings(QWidget *parent) : QWidget(parent), ui(new Ui::KDParentSettings)
{
    KDTraceScope trace("KDParentSettings::KDParentSettings");
    ui->setupUi(this);
    ui->pushButtonBack->setStyleSheet(
        KD::pictureButtonStyle(QStringLiteral("QPushButton#pushButtonBack"),
                               QStringLiteral(":/images/ButtonBackParent.png"))
        + KDHelper::instance()->getToolTipStyleSheet());
    setupLanguage(this, children());

    editor = new KDParentEditor(nullptr);
    updater = new KDParentUpdater(nullptr);
    confidentiality = new KDParentConfidentiality(nullptr);
    for (QWidget *widget : {static_cast<QWidget *>(editor), static_cast<QWidget *>(updater),
                            static_cast<QWidget *>(confidentiality)}) {
        widget->setParent(ui->widgetPages);
        widget->move(0, 0);
    }

    ui->widgetEditor->setCaption(commonText("ids_tabEditor"));
    ui->widgetUpdater->setCaption(commonText("ids_tabUpdater"));
    ui->widgetConfidentiality->setCaption(commonText("ids_tabConfidentiality"));
    connect(ui->widgetEditor, &TabButton::clicked, this, &KDParentSettings::widgetEditorClick);
    connect(ui->widgetUpdater, &TabButton::clicked, this, &KDParentSettings::widgetUpdaterClick);
    connect(ui->widgetConfidentiality, &TabButton::clicked, this,
            &KDParentSettings::widgetConfidentialityClick);

    // Hidden explicitly, because Qt shows a parent's children along with it unless they were
    // hidden by name.
    confidentiality->hide();
    updater->hide();
    // m_currentTab already is TabEditor, so the slot behind this click returns at once and no
    // leave check runs during construction.
    ui->widgetEditor->clickCaption();
}

KDParentSettings::~KDParentSettings()
{
    // The pages are children of ui->widgetPages; each one leaves its parent's child list as it
    // dies, so the QWidget destructor does not delete it a second time. Deleting ui frees only the
    // structure of pointers, not the widgets.
    delete confidentiality;
    delete updater;
    delete editor;
    delete ui;
}

void KDParentSettings::setCommonScreen(QWidget *host)
{
    // Not owned. The bare pointer is used for each later pop-up, so the host must still be alive
    // then.
    commonScreen = host;
}

bool KDParentSettings::loadData()
{
    KDTraceScope trace("KDParentSettings::loadData");
    resetData();
    return true;
}

// Runs on load, after a cancel and after a save. The updater page takes no part, here or in
// isDataChanged.
void KDParentSettings::resetData()
{
    KDTraceScope trace("KDParentSettings::resetData");
    editor->resetData();
    confidentiality->loadData();
}

bool KDParentSettings::isDataChanged()
{
    KDTraceScope trace("KDParentSettings::isDataChanged");
    // Both are asked: each keeps its own notion of a change.
    const bool editorChanged = editor->isDataChanged();
    const bool consentChanged = confidentiality->isDataChanged();
    return editorChanged || consentChanged;
}

void KDParentSettings::activateAllWindows()
{
    KDTraceScope trace("KDParentSettings::activateAllWindows");
    editor->activateWindow();
    updater->activateWindow();
    confidentiality->activateWindow();
    // This changes only the stacking order among the pages; which of them is visible still follows
    // showTab.
    editor->raise();
}

void KDParentSettings::startUpdateDownload()
{
    KDTraceScope trace("KDParentSettings::startUpdateDownload");
    if (!updater->requestDownloadUpdate())
        KDLogLine::warn() << "KDParentSettings::startUpdateDownload: the service was not asked";
    // Status 1 leaves the updater's buttons and text alone, but it is recorded as the last status
    // and stops a running watchdog.
    updater->showCheckUpdateStatus(1, std::u16string());
    // showTab hides the other pages without resetting them, so what was typed there stays in its
    // fields.
    if (m_currentTab != TabUpdater)
        showTab(TabUpdater);
}

void KDParentSettings::showUpdateProgress(int code, const std::u16string &text)
{
    KDTraceScope trace("KDParentSettings::showUpdateProgress");
    updater->showUpdateProgress(code, text);
}

void KDParentSettings::showCheckUpdateStatus(int status, const std::u16string &text)
{
    KDTraceScope trace("KDParentSettings::showCheckUpdateStatus");
    updater->showCheckUpdateStatus(status, text);
}

bool KDParentSettings::confirmSavingData()
{
    KDTraceScope trace("KDParentSettings::confirmSavingData");
    // A system error counts as "stay on the page". The stack is unwound before the handler runs,
    // so a lock set by leaveCheck is already released. Other exceptions pass through to the
    // caller.
    try {
        return leaveCheck();
    } catch (const std::system_error &error) {
        KDLogLine::fatal() << "KDParentSettings: the leave check failed "
                           << std::string(error.what());
        return false;
    }
}

bool KDParentSettings::leaveCheck()
{
    if (!isDataChanged()) {
        if (m_currentTab == TabEditor)
            editor->resetUI();
        return true;
    }

    // The editor alone can be incomplete or wrong; the consent is a switch.
    const char *message = "ids_completeWhenPass";
    if (!editor->isDataComplete())
        message = "ids_incompleteWhenPass";
    else if (!editor->isDataValid())
        message = "ids_incorrectWhenPass";
    // The std::string makes this a comparison of texts; two plain char pointers would compare
    // addresses.
    const bool askToSave = message == std::string("ids_completeWhenPass");

    const KDMessageBox::Result answer
        = showConfirmationPopUp(QString(), commonText(message),
                                commonText(askToSave ? "ids_YES" : "ids_completeModification"),
                                commonText(askToSave ? "ids_NO" : "ids_cancelModification"));
    // No drops the changes under either pair of captions. Yes means save when the input is
    // complete and valid, otherwise go back and complete it.
    if (answer == KDMessageBox::No) {
        KDLogLine::info() << "User wants to cancel all changes";
        resetData();
        return true;
    }
    // A result that is neither Yes nor No, such as a dismissed box, changes nothing and keeps the
    // parent here.
    if (answer != KDMessageBox::Yes)
        return false;
    if (!askToSave) {
        KDLogLine::info() << "User wants to complete data";
        if (m_currentTab == TabEditor)
            editor->checkAndFocusIncorrectFields();
        return false;
    }

    KDLogLine::info() << "User want to submit data";
    lockScreen(true);
    // Unlocked however the save ends, after the wait cursor is gone.
    const OnExit unlock{[this] { lockScreen(false); }};
    const KD::WaitCursorGuard wait;
    // submitData reports nothing back, so a save that ends without an exception lets the parent
    // leave.
    submitData();
    return true;
}

void KDParentSettings::submitData()
{
    KDTraceScope trace("KDParentSettings::submitData");
    if (m_currentTab == TabEditor) {
        KDLogLine::info() << "SUBMIT DATA - PARENT ACCOUNT";
        editor->submitData();
    } else if (m_currentTab == TabConfidentiality) {
        KDLogLine::info() << "SUBMIT DATA - CONFIDENTIALITY";
        confidentiality->submitData();
    }
    // Last, because reading again replaces the input that has just been sent. An exception from
    // the page's save skips it.
    resetData();
}

KDMessageBox::Result KDParentSettings::showConfirmationPopUp(QString title, QString mainText,
                                                             QString yesText, QString noText)
{
    return KD::showConfirmationPopUp(commonScreen, title, mainText, yesText, noText);
}

void KDParentSettings::lockScreen(bool lock)
{
    // Disabling widgetPages covers the three pages inside it. Calls are not counted: a single
    // unlock enables everything again, however many locks came before.
    for (QWidget *widget :
         {static_cast<QWidget *>(ui->pushButtonBack), ui->widgetPages,
          static_cast<QWidget *>(ui->widgetEditor), static_cast<QWidget *>(ui->widgetUpdater),
          static_cast<QWidget *>(ui->widgetConfidentiality)})
        widget->setEnabled(!lock);
    emit lockParent(lock);
}

void KDParentSettings::on_pushButtonBack_clicked()
{
    KDTraceScope trace("KDParentSettings::on_pushButtonBack_clicked");
    // No leave check is made here; a receiver that wants one calls confirmSavingData itself.
    emit doneEditing();
}

void KDParentSettings::widgetEditorClick()
{
    KDTraceScope trace("KDParentSettings::widgetEditorClick");
    changeTab(TabEditor);
}

void KDParentSettings::widgetUpdaterClick()
{
    KDTraceScope trace("KDParentSettings::widgetUpdaterClick");
    changeTab(TabUpdater);
}

void KDParentSettings::widgetConfidentialityClick()
{
    KDTraceScope trace("KDParentSettings::widgetConfidentialityClick");
    changeTab(TabConfidentiality);
}

void KDParentSettings::changeTab(int tab)
{
    if (tab == m_currentTab)
        return;
    // The clicked caption is left alone while the question is open. From tab 0, a click on tab 2
    // unselects captions 0 and 1; if the parent stays, caption 2 is unselected and caption 0 is
    // selected again.
    for (int other = 0; other < 3; ++other) {
        if (other != tab)
            caption(other)->unselect();
    }
    if (confirmSavingData()) {
        showTab(tab);
        return;
    }
    // The parent stays: the current caption alone is selected again.
    caption(tab)->unselect();
    // m_currentTab was not changed, so the slot behind this click returns at once and the question
    // is not asked twice.
    caption(m_currentTab)->clickCaption();
}

void KDParentSettings::showTab(int tab)
{
    // Set before the caption is clicked: the click comes back through changeTab, which would
    // otherwise start another leave check.
    m_currentTab = tab;
    for (int other = 0; other < 3; ++other) {
        if (other == tab)
            continue;
        caption(other)->unselect();
        page(other)->hide();
    }
    caption(tab)->clickCaption(); // its slot returns at once: the tab is current
    page(tab)->show();
}

TabButton *KDParentSettings::caption(int tab) const
{
    // The default stands for TabConfidentiality, here and in page. A new tab needs a case in both
    // and a higher bound in the loops that count to 3.
    switch (tab) {
    case TabEditor:
        return ui->widgetEditor;
    case TabUpdater:
        return ui->widgetUpdater;
    default:
        return ui->widgetConfidentiality;
    }
}

QWidget *KDParentSettings::page(int tab) const
{
    switch (tab) {
    case TabEditor:
        return editor;
    case TabUpdater:
        return updater;
    default:
        return confidentiality;
    }
}
