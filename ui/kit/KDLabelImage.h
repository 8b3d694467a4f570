// A label that shows one image resource and takes that image's size.
#pragma once

#include <QLabel>

class KDLabelImage : public QLabel
{
    Q_OBJECT

public:
    explicit KDLabelImage(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // A path that loads nothing leaves an empty label of size 0 x 0.
    void setImage(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showImage();

    QString imagePath;
};
