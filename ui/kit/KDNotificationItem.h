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
    // The row height at which the text of a row `w` wide shows whole, every
    // wrapped line of it; measure once the row is in its list, where the
    // pop-up's style gives the text its font.
    int heightForText(int w);

private:
    Ui::KDNotificationItem *ui;
};
