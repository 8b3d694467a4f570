// The help slideshow of a screen: full-size pictures that explain it, two or
// three per screen, with Previous and Next, one radio button per page and a
// close button. When to show it is the owning screen's decision; closing it
// only hides it.
#pragma once

#include <QDialog>

namespace Ui {
class TipsDialog;
}

class TipsDialog : public QDialog
{
    Q_OBJECT

public:
    // The screens whose pictures the slideshow shows.
    enum ScreenType {
        Home = 0,
        Activity = 1,
        Account = 2,
        Planning = 3,
        Categories = 4,
        Sites = 5,
    };

    explicit TipsDialog(QWidget *parent = nullptr);
    ~TipsDialog() override;

    void setScreenType(int type);
    // Replaces the slideshow held in `dialog` (deleting the old one) by a new
    // one on the screen's first picture, and shows it over `screen`, whose
    // window it belongs to (a window manager keeps it above that window).
    static void showFresh(TipsDialog *&dialog, int type, QWidget *screen);
    // A page beyond the screen's pictures shows the nearest one.
    void showPage(int page);

public slots:
    void setStyleButton();

private slots:
    void on_btPrevious_clicked();
    void on_btNext_clicked();
    void on_radioButton_clicked();
    void on_radioButton_2_clicked();
    void on_radioButton_3_clicked();
    void on_btIgnore_clicked();

private:
    int pageCount() const;

    Ui::TipsDialog *ui;
    int screenType;
    int currentPage;
};
