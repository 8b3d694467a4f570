// One row of the home screen's profile list: the profile's picture, the user
// name in large letters, the protection level's name and a status line. The
// row stands for a profile id and handles no clicks itself, so a click
// reaches the list. Its delete button, kept hidden by the home screen, asks
// for confirmation before reporting deleteItem().
#pragma once

#include <QWidget>

namespace Ui {
class KDListWidgetItem;
}

class KDListWidgetItem : public QWidget
{
    Q_OBJECT

public:
    explicit KDListWidgetItem(QWidget *parent = nullptr);
    ~KDListWidgetItem() override;

    void setProfileID(int id);
    int getProfileID() const;
    void setAvatar(const QString &path);
    // Shown shortened to the label's width; the full name is the tool tip.
    void setUserName(const QString &name);
    QString getUserName() const;
    void setProfileName(const QString &text);
    void setProfileStatus(const QString &text);
    // Marks a disabled profile: the row's texts take the dimmed colour.
    void setBackgroundColor(const QString &color);
    void setDeleteButtonVisible(bool visible);

signals:
    void deleteItem();

private slots:
    void on_pushButtonDelete_clicked();

private:
    Ui::KDListWidgetItem *ui;
    int profileId;
    QString userName;
};
