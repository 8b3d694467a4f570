// What the child settings container asks of each of its pages before the
// parent leaves one: load a child, tell whether anything changed, whether the
// input is complete and valid, and save. A page sends its own requests and
// reports its own failure; the container reloads every page afterwards.
#pragma once

#include <QPoint>
#include <cstdint>

class QWidget;

class KDSettingsPage
{
public:
    virtual ~KDSettingsPage() = default;

    // The widget the container places in its page area.
    virtual QWidget *pageWidget() = 0;
    // Shows what the data manager's cache holds for the child.
    virtual bool loadData(uint32_t userID) = 0;
    virtual bool isDataChanged() = 0;
    virtual bool isDataComplete() { return true; }
    virtual bool isDataValid() { return true; }
    virtual void submitData() = 0;
    virtual void checkAndFocusIncorrectFields() {}
    // A page with an edit in progress (the personal lists) is locked with
    // the container while a save runs, and ends the edit on a click outside.
    virtual void setLocked(bool /*locked*/) {}
    virtual bool endEditing(const QPoint & /*position*/) { return false; }
};
