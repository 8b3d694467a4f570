// A two-state image button (active and inactive) that flips on every click.
// Its whole look is a style sheet holding the current state's images; every
// change of state, by a click or by setActive, is reported the same way.
#pragma once

#include <QPushButton>

class KDButtonToggle : public QPushButton
{
    Q_OBJECT

public:
    explicit KDButtonToggle(QWidget *parent = nullptr);

    // Each also resizes the button to the image.
    void setActiveImage(const QString &path);
    void setInactiveImage(const QString &path);
    // Taken into the style sheets at the next image setter or show.
    void setActiveDisabledImage(const QString &path);
    void setInactiveDisabledImage(const QString &path);

    // Nothing happens when the state is already the one asked for.
    void setActive(bool value);
    // Builds both states' style sheets; applies neither.
    void updateStyleSheets();

signals:
    void actived();
    void inactived();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void toggleButtonClick();

private:
    void applyState(bool value);
    // The hand while the toggle can be clicked, the arrow while disabled.
    void updateCursor();

    bool active;
    QString activeImage;
    QString inactiveImage;
    QString activeStyle;
    QString inactiveStyle;
    QString activeDisabledImage;
    QString inactiveDisabledImage;
};
