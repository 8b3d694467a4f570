// What the wizard-step tests share: the next Tab stop, picking an entry of a combo box's pop-up
// list the way the parent does, and profiles in the data manager's cache.
#pragma once

#include "KDCustomComboBox.h"
#include "KDDataManager.h"
#include "KDUserInfo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

// Readable failures for texts and lists of texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace wizardtest {

struct Account
{
    const char *name;
    const char *fullName;
    int uid;
    bool disabled;
};

// The machine's local accounts, as the platform stand-in reads them.
inline void writeAccounts(const QString &root, const std::vector<Account> &accounts)
{
    QJsonArray list;
    for (const Account &a : accounts)
        list.append(QJsonObject{{"name", QString::fromUtf8(a.name)},
                                {"fullName", QString::fromUtf8(a.fullName)},
                                {"uid", a.uid},
                                {"disabled", a.disabled}});
    QFile file(root + QStringLiteral("/system.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(QJsonObject{{"accounts", list}}).toJson());
}

// The widget Tab moves to from `widget`: the next one in the focus chain that
// takes the focus by Tab (labels sit in the chain too).
inline QWidget *nextTabStop(QWidget *widget)
{
    for (QWidget *next = widget->nextInFocusChain(); next && next != widget;
         next = next->nextInFocusChain()) {
        if (next->focusPolicy() & Qt::TabFocus)
            return next;
    }
    return nullptr;
}

// Opens nothing itself: the pop-up must be open. Clicks the row in the list.
inline void clickPopupRow(QComboBox *combo, int row)
{
    QAbstractItemView *view = combo->view();
    // The pop-up ignores a release that comes within a double-click time of
    // its opening (the click that opened it); the tests click at once.
    const int saved = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(0);
    const QPoint at = view->visualRect(combo->model()->index(row, 0)).center();
    QTest::mouseMove(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QApplication::setDoubleClickInterval(saved);
}

inline KDUserInfo profile(const std::u16string &name, uint32_t rid = 0,
                          KD::UserLevel level = KD::LevelTeenager)
{
    KDUserInfo info;
    info.setName(name);
    info.level = level;
    info.rid = rid;
    info.flags = rid ? KDUserInfo::FlagBound : 0;
    return info;
}

// The cache holds the parent and the given child profiles (ids from 2 on).
inline void setProfiles(const std::vector<KDUserInfo> &children)
{
    KDClientData &cache = KDDataManager::instance()->clientData();
    cache.clear();
    KDUserInfo parent = profile(u"Parent", 0, KD::LevelParent);
    parent.flags = KDUserInfo::FlagParent;
    cache.setUserInfo(1, parent);
    int id = 2;
    for (const KDUserInfo &child : children)
        cache.setUserInfo(id++, child);
}

} // namespace wizardtest
