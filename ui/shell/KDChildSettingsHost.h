// The home screen's child settings: the settings host in its child mode that
// a profile row opens without modality, built at the first click and kept,
// and the activity help shown over the first one opened in a run.
#pragma once

#include <QObject>

class KDCommonScreen;
class TipsDialog;

class KDChildSettingsHost : public QObject
{
    Q_OBJECT

public:
    explicit KDChildSettingsHost(QObject *parent = nullptr);
    ~KDChildSettingsHost() override;

    KDCommonScreen *host() const { return dialog; }
    // Builds the host when it has none, puts it in its child mode and loads
    // the profile. A system error is logged and gives false.
    bool load(int profileId);
    // Centres and shows the loaded host; the first time in a run, with the
    // activity's help over it.
    void present();
    // Reloads the shown child; reads its record again after a fresh import.
    void reset();
    void reimportShownChild();
    // Closes the host, with its usual save question.
    void close();
    void closeTips();
    // Brings a shown host to the front with every window it opened.
    void activate();

signals:
    // The host was closed.
    void closed();
    // A tab change in the settings may change what the tray shows.
    void needToUpdateSysTray();

private:
    KDCommonScreen *dialog = nullptr;
    TipsDialog *tipsDialog = nullptr;
    bool tipsPending = true;
};
