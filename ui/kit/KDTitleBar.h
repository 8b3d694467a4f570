// The title strip that every frameless window carries: logo, title and close
// button. Dragging it moves its window, a double click asks the owner to
// maximise or restore, and the close button only announces closed(): what
// closing means is the owning window's business.
#pragma once

#include <QFrame>

class KDPushButton;
class QLabel;
namespace Ui {
class KDTitleBar;
}

class KDTitleBar : public QFrame
{
    Q_OBJECT

public:
    explicit KDTitleBar(QWidget *parent = nullptr);
    ~KDTitleBar() override;

    void setParentWindow(QWidget *window);
    // The usual bar of a frameless window: it moves the window and spans its
    // width but for the border the bar sits inside (none at x = 0).
    void attachTo(QWidget *window);
    void setMovable(bool movable);
    void setWidth(int width);
    // The compact 25-pixel layout of pop-ups.
    void setSmallLayout();
    void setTitle(const QString &text);
    void setIcon(const QString &path);
    void setCloseButtonEnabled(bool enabled);
    void clearCloseButtonFocus();

signals:
    void closed();
    void showNormalWindow();
    void showMaximizedWindow();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private slots:
    void on_pushButtonClose_clicked();

private:
    bool isInside(const QPoint &position) const;
    void applyLabelStyles(const QFont &font);

    Ui::KDTitleBar *ui;
    int pressX;
    int pressY;
    QWidget *window;
    bool movable;
    // A left press on the bar starts a drag that lasts until the release,
    // wherever the pointer goes meanwhile.
    bool dragging;
};
