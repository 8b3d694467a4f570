// One bulleted row of the notification pop-up's list.
#pragma once

#include <QFont>
#include <QWidget>

namespace Ui {
class KDNotificationItem;
}

class KDNotificationItem : public QWidget
{
    Q_OBJECT

public:
    explicit KDNotificationItem(QWidget *parent = nullptr);
    ~KDNotificationItem() override;

    void setText(const QString &text);
    int textWidth() const;
    QFont textFont() const;
    // The row becomes w x h; its text keeps its place and fills the rest.
    void resizeTo(int w, int h);
    // The row height at which the wrapped text of a row `w` wide shows whole,
    // 0 for a text of one line.
    int heightForText(int w) const;

private:
    Ui::KDNotificationItem *ui;
};
