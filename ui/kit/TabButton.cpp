#include "TabButton.h"

#include "KDLabel.h"

#include <QFontMetrics>

struct Ui_TabButton
{
    KDLabel *labelCaption;
    QLabel *labelFooter;

    void setupUi(QWidget *tab)
    {
        if (tab->objectName().isEmpty())
            tab->setObjectName(QStringLiteral("TabButton"));
        tab->resize(100, 30);

        labelCaption = new KDLabel(tab);
        labelCaption->setObjectName(QStringLiteral("labelCaption"));
        labelCaption->setGeometry(5, 0, 80, 25);
        labelCaption->setFont(QFont(QStringLiteral("Arial"), 14));
        labelCaption->setStyleSheet(QStringLiteral("color: rgb(72, 72, 72);"));

        labelFooter = new QLabel(tab);
        labelFooter->setObjectName(QStringLiteral("labelFooter"));
        labelFooter->setGeometry(5, 25, 80, 5);
        labelFooter->setStyleSheet(QStringLiteral("background-color: rgb(254, 117, 0);\n"));
        labelFooter->setText(QString());
    }
};

TabButton::TabButton(QWidget *parent) : QWidget(parent), ui(new Ui_TabButton), selected(false)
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
    selected = true;
    updateStyle();
    emit clicked();
}

void TabButton::updateStyle()
{
    QFont font = ui->labelCaption->font();
    font.setWeight(selected ? QFont::Bold : QFont::Normal);
    ui->labelCaption->setFont(font);
    const int captionWidth = QFontMetrics(font).horizontalAdvance(caption);

    ui->labelFooter->setVisible(selected);
    for (QWidget *label :
         {static_cast<QWidget *>(ui->labelCaption), static_cast<QWidget *>(ui->labelFooter)})
        label->setGeometry(label->x(), label->y(), captionWidth, label->height());
    setGeometry(x(), y(), captionWidth + 20, height());
}
