// The frameless settings host dialog. Mode 1 shows one child's settings
// (shown without modality from a profile row), mode 2 the parent's settings
// (run modally). Before it closes it asks the shown page whether unsaved
// changes may be left; the page may keep it open.
#pragma once

#include "KDLanguageSetup.h"

#include <QDialog>
#include <cstdint>
#include <string>

namespace Ui {
class KDCommonScreen;
}
class KDChildSettings;
class KDParentSettings;

class KDCommonScreen : public QDialog, public KDLanguageSetup
{
    Q_OBJECT
    Q_INTERFACES(KDLanguageSetup)

public:
    explicit KDCommonScreen(QWidget *parent = nullptr);
    ~KDCommonScreen() override;

    bool setMode(int mode);
    int mode() const { return m_mode; }
    bool loadChildData(uint32_t userID);
    bool loadParentData();
    bool resetChildData();
    void activateAllWindows();
    bool confirmAndBackToMain();
    void startUpdateDownload();
    void showUpdateProgress(int code, const std::u16string &text);
    void showCheckUpdateStatus(int status, const std::u16string &version);

    // Puts the host in mode 1 on this child, centres it and shows it without
    // modality; the home screen waits for commonScreenClose (or userDeleted).
    // False when the child could not be read (the dialog is shown anyway).
    bool showChild(uint32_t userID);

    // Each page is built the first time it is wanted (its mode, an operation
    // of its own, or these accessors): a host shows one page all its life,
    // and the other would only cost start-up time and memory.
    KDChildSettings *childSettings();
    KDParentSettings *parentSettings();
    bool hasChildPage() const { return childPage != nullptr; }
    bool hasParentPage() const { return parentPage != nullptr; }
    uint32_t userId() const { return m_userId; }

signals:
    void doneEditing();
    void commonScreenClose();
    void needToUpdateSysTray();
    // Relayed from the child page: the shown profile was deleted.
    void userDeleted();

public slots:
    // After the data manager re-imported every profile: in mode 1 with the
    // dialog shown, the shown child's record is read again (see
    // KDChildSettings::reimportShownUser). GUI thread only: a worker that
    // imported queues it.
    void reimportShownChild();
    void closeAndBackToMain();
    void lockAll(bool lock);

private slots:
    void on_pushButtonClose_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Ui::KDCommonScreen *ui;
    KDChildSettings *childPage;
    KDParentSettings *parentPage;
    int m_mode = 2;
    bool skipConfirmation = false;
    uint32_t m_userId = 0;
};
