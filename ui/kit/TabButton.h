// A caption tab: its text, bold with an orange bar underneath while the tab
// is selected. The tab is always as wide as its caption plus a margin. A
// click selects it; only its owner unselects it.
#pragma once

#include <QWidget>

namespace Ui {
class TabButton;
}

class TabButton : public QWidget
{
    Q_OBJECT

public:
    explicit TabButton(QWidget *parent = nullptr);
    ~TabButton() override;

    void setCaption(const QString &caption);
    // No signal: the owner calls it while it selects another tab.
    void unselect();

signals:
    void clicked();

public slots:
    void clickCaption();

private:
    void updateStyle();

    Ui::TabButton *ui;
    bool selected;
    QString caption;
};
