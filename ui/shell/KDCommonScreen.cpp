/*
 * Holds a child page and a parent page in one frame, builds each on first use, and forwards calls
 * to the page that the mode or the operation needs. The close button, a page that is done editing
 * and a deleted profile all lead to closeEvent, which asks the shown page and, if it may be left,
 * emits doneEditing and commonScreenClose. A deleted profile skips the question through
 * skipConfirmation.
 */
#include "KDCommonScreen.h"

#include "KDChildSettings.h"
#include "KDFramelessWindow.h"
#include "KDLogLine.h"
#include "KDParentSettings.h"
#include "KDTitleBar.h"
#include "KDWindowPlacement.h"
#include "ui_KDCommonScreen.h"

#include <QCloseEvent>
#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>

KDCommonScreen::KDCommonScreen(QWidget *parent)
    : QDialog(parent, KD::FramelessDialog)
    , ui(new Ui::KDCommonScreen)
    , childPage(nullptr)
    , parentPage(nullptr)
{
    KDLogLine::trace() << "KDCommonScreen::KDCommonScreen"
                       << " IN";
    ui->setupUi(this);
    activateWindow();
    raise();
    KD::setUpFramelessWindow(this, ui->frameTitle);
    // Has to follow setupUi, which creates the children passed here. The two pages do not exist
    // yet and so are not among them.
    setupLanguage(this, children());

    KDLogLine::trace() << "KDCommonScreen::KDCommonScreen"
                       << " OUT";
}

KDChildSettings *KDCommonScreen::childSettings()
{
    if (childPage)
        return childPage;
    KDLogLine::debug() << "Creating child-setting screen...";
    childPage = new KDChildSettings(nullptr);
    childPage->setParent(ui->frameBody);
    // setParent leaves a widget hidden, so visibility is set afterwards and from the mode: a child
    // page built while the mode is 2 stays hidden.
    childPage->setVisible(m_mode == 1);
    childPage->setCommonScreen(this);
    KDLogLine::debug() << "Child-setting screen created.";
    // Connection order matters: the dialog closes first and emits commonScreenClose, and then
    // userDeleted is relayed.
    connect(childPage, &KDChildSettings::userDeleted, this, &KDCommonScreen::closeAndBackToMain);
    connect(childPage, &KDChildSettings::userDeleted, this, &KDCommonScreen::userDeleted);
    connect(childPage, &KDChildSettings::doneEditing, this, &QWidget::close);
    connect(childPage, &KDChildSettings::lockParent, this, &KDCommonScreen::lockAll);
    connect(childPage, &KDChildSettings::tabChanged, this, &KDCommonScreen::needToUpdateSysTray);
    return childPage;
}

KDParentSettings *KDCommonScreen::parentSettings()
{
    if (parentPage)
        return parentPage;
    KDLogLine::debug() << "Creating parent-setting screen...";
    parentPage = new KDParentSettings(nullptr);
    parentPage->setParent(ui->frameBody);
    // The mode starts as 2, so a parent page built before any setMode call is marked visible.
    parentPage->setVisible(m_mode == 2);
    parentPage->setCommonScreen(this);
    KDLogLine::debug() << "Parent-setting screen created.";
    connect(parentPage, &KDParentSettings::doneEditing, this, &QWidget::close);
    connect(parentPage, &KDParentSettings::lockParent, this, &KDCommonScreen::lockAll);
    return parentPage;
}

KDCommonScreen::~KDCommonScreen()
{
    // Deleting the pages takes them out of frameBody, so the base class does not delete them again
    // with its children. Deleting ui frees the structure of pointers, not the widgets.
    delete childPage;
    delete parentPage;
    delete ui;
}

bool KDCommonScreen::setMode(int mode)
{
    // Stored first, because the accessors below read it when they build a page. A value other than
    // 1 or 2 is kept too, but leaves both pages as they are, and closing then asks nothing.
    m_mode = mode;
    if (mode == 1 || mode == 2) {
        // The page of the mode is built now; the other one only if it
        // already exists.
        QWidget *shown = mode == 1 ? static_cast<QWidget *>(childSettings())
                                   : static_cast<QWidget *>(parentSettings());
        QWidget *hidden
            = mode == 1 ? static_cast<QWidget *>(parentPage) : static_cast<QWidget *>(childPage);
        if (hidden)
            hidden->setVisible(false);
        shown->setVisible(true);
    }
    return true;
}

bool KDCommonScreen::loadChildData(uint32_t userID)
{
    // Kept even when loading fails, so userId names the child last asked for.
    m_userId = userID;
    return childSettings()->loadData(userID);
}

bool KDCommonScreen::loadParentData()
{
    return parentSettings()->loadData();
}

bool KDCommonScreen::resetChildData()
{
    if (m_mode == 1)
        childSettings()->resetData();
    return true;
}

void KDCommonScreen::activateAllWindows()
{
    if (m_mode == 1)
        childSettings()->activateAllWindows();
    else if (m_mode == 2)
        parentSettings()->activateAllWindows();
}

void KDCommonScreen::startUpdateDownload()
{
    parentSettings()->startUpdateDownload();
}

// In mode 1 this builds the parent page if there is none and leaves it hidden, so the page gets
// the news without being seen.
void KDCommonScreen::showUpdateProgress(int code, const std::u16string &text)
{
    parentSettings()->showUpdateProgress(code, text);
}

void KDCommonScreen::showCheckUpdateStatus(int status, const std::u16string &version)
{
    parentSettings()->showCheckUpdateStatus(status, version);
}

bool KDCommonScreen::showChild(uint32_t userID)
{
    setMode(1);
    const bool loaded = loadChildData(userID);
    KD::centerOnScreen(this);
    show();
    return loaded;
}

void KDCommonScreen::reimportShownChild()
{
    // A hidden host is left alone; showChild loads the record anyway when it opens.
    if (m_mode == 1 && isVisible())
        childSettings()->reimportShownUser();
}

bool KDCommonScreen::confirmAndBackToMain()
{
    qDebug() << "KDCommonScreen::confirmAndBackToMain";
    if (m_mode == 2)
        return parentSettings()->confirmSavingData();
    if (m_mode == 1) {
        const bool leave = childSettings()->confirmSavingData();
        if (!leave)
            qDebug() << "IGNORE";
        return leave;
    }
    return true;
}

void KDCommonScreen::closeAndBackToMain()
{
    qDebug() << "KDCommonScreen::closeAndBackToMain";
    // Set before close, which runs closeEvent before it returns.
    skipConfirmation = true;
    close();
}

void KDCommonScreen::lockAll(bool lock)
{
    ui->frameTitle->setCloseButtonEnabled(!lock);
}

void KDCommonScreen::on_pushButtonClose_clicked()
{
    close();
}

void KDCommonScreen::closeEvent(QCloseEvent *event)
{
    // Done before the question, so the tips are gone even when the page then keeps the dialog
    // open.
    if (childPage)
        childPage->closeTips();
    if (skipConfirmation) {
        // Good for one closing: a dialog shown again asks as usual.
        skipConfirmation = false;
    } else if (!confirmAndBackToMain()) {
        event->ignore();
        return;
    }
    // Receivers run while the dialog is still visible, since it is hidden after the event is
    // accepted.
    emit doneEditing();
    emit commonScreenClose();
    event->accept();
}

void KDCommonScreen::keyPressEvent(QKeyEvent *event)
{
    // Kept from QDialog, which would reject the dialog on Escape and press a default button on
    // Return.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return)
        return;
    QDialog::keyPressEvent(event);
}

void KDCommonScreen::mousePressEvent(QMouseEvent *event)
{
    // Presses that a child widget accepts do not arrive here. The position is in this dialog's
    // coordinates, not the page's.
    if (childPage)
        childPage->endUrlEditing(event->pos());
    QDialog::mousePressEvent(event);
}

void KDCommonScreen::showEvent(QShowEvent *event)
{
    activateWindow();
    raise();
    setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}
