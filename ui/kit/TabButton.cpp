/*
 * Draws one tab from two fields, the caption and the selected state: each change ends in
 * updateStyle(), which sets font, bar and width again. A click arrives through the caption label's
 * signal, not through the tab's own mouse events.
 */
#include "TabButton.h"
#include "ui_TabButton.h"

#include "KDLabel.h"

#include <QFontMetrics>

TabButton::TabButton(QWidget *parent) : QWidget(parent), ui(new Ui::TabButton), selected(false)
{
    ui->setupUi(this);
    updateStyle();
    connect(ui->labelCaption, &KDLabel::clicked, this, &TabButton::clickCaption);
}

TabButton::~TabButton()
{
    delete ui;
}

void TabButton::setCaption(const QString &text)
{
    caption = text;
    ui->labelCaption->setText(text);
    updateStyle();
}

void TabButton::unselect()
{
    selected = false;
    updateStyle();
}

void TabButton::clickCaption()
{
    // State and looks change before the signal, so a slot that calls unselect() has the last word.
    selected = true;
    updateStyle();
    emit clicked();
}

void TabButton::updateStyle()
{
    QFont font = ui->labelCaption->font();
    font.setWeight(selected ? QFont::Bold : QFont::Normal);
    ui->labelCaption->setFont(font);
    // Measured with the font just chosen, as bold text is usually wider.
    const int captionWidth = QFontMetrics(font).horizontalAdvance(caption);

    ui->labelFooter->setVisible(selected);
    for (QWidget *label :
         {static_cast<QWidget *>(ui->labelCaption), static_cast<QWidget *>(ui->labelFooter)})
        label->setGeometry(label->x(), label->y(), captionWidth, label->height());
    // A caption 60 pixels wide gives a tab of 80.
    setGeometry(x(), y(), captionWidth + 20, height());
}
