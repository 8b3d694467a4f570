// The home screen's update banner: the panel under the title bar that
// announces an update, folds to a strip and unfolds. It takes its own space:
// while it shows, the window's content moves down by its height and the
// window grows by as much. Works on the home screen's form widgets; owns none.
#pragma once

class QAbstractButton;
class QWidget;

class KDUpdateBanner
{
public:
    // window: the home screen; panel: the banner with its fold arrow;
    // titleBar and border stay where they are when the content moves. The
    // window's present height is its height without the banner.
    KDUpdateBanner(QWidget *window, QWidget *panel, QAbstractButton *arrow, QWidget *titleBar,
                   QWidget *border);

    // Unfolded and hidden, as at start.
    void reset();
    void setShown(bool shown);
    // Folds an unfolded banner, unfolds a folded one.
    void toggle();
    bool isExpanded() const { return expanded; }

    // The parent's answer to the question whether to update now; the
    // question stands centred over the window.
    static bool confirmUpdate(QWidget *over);

private:
    // Moves what lies below the banner out from under it.
    void place();

    QWidget *window;
    QWidget *panel;
    QAbstractButton *arrow;
    QWidget *titleBar;
    QWidget *border;
    bool expanded = true;
    // How far the banner has moved the window's content down, and the
    // window's height without it.
    int offset = 0;
    int baseHeight;
};
