// A settings page for the container's tests.
#pragma once

#include "KDDataManager.h"
#include "KDSettingsPage.h"

#include <QStringList>
#include <QWidget>
#include <functional>

// A page that follows the protocol: its answers are set by the test, it
// notes what it was asked in order, and its save sends a SafeSearch change
// so that the simulator sees whether a save happened.
class TestPage : public QWidget, public KDSettingsPage
{
    Q_OBJECT

public:
    bool changed = false;
    bool complete = true;
    bool valid = true;
    int changedAsked = 0;
    QStringList events;
    uint32_t shown = 0;
    // What a save saw of its surroundings.
    std::function<void()> duringSubmit;

    QWidget *pageWidget() override { return this; }
    bool loadData(uint32_t userID) override
    {
        shown = userID;
        changed = false; // the widgets show the cache again
        events << QStringLiteral("load");
        return true;
    }
    bool isDataChanged() override
    {
        ++changedAsked;
        return changed;
    }
    bool isDataComplete() override { return complete; }
    bool isDataValid() override { return valid; }
    void submitData() override
    {
        events << QStringLiteral("submit");
        if (duringSubmit)
            duringSubmit();
        KDDataManager::instance()->updateSafeSearchState(static_cast<int>(shown), 1);
    }
    void checkAndFocusIncorrectFields() override { events << QStringLiteral("focus"); }
    bool endEditing(const QPoint & /*position*/) override
    {
        events << QStringLiteral("endEditing");
        return true;
    }

signals:
    // The page signals the container listens to: a hidden return button and
    // the account page's delete button.
    void done();
    void deleteRequested(uint32_t userID);
};
