#include "KDLabelImage.h"

#include <QPixmap>

KDLabelImage::KDLabelImage(QWidget *parent, Qt::WindowFlags flags) : QLabel(parent, flags) {}

void KDLabelImage::setImage(const QString &path)
{
    imagePath = path;
    showImage();
}

void KDLabelImage::showImage()
{
    const QPixmap pixmap(imagePath);
    setPixmap(pixmap);
    resize(pixmap.size());
}

void KDLabelImage::showEvent(QShowEvent *event)
{
    // A form may have stretched the label or given it a caption meanwhile.
    showImage();
    setText(QString());
    QLabel::showEvent(event);
}
