// Tells which image a widget really shows: its picture, as the offscreen
// platform draws it, must carry every opaque pixel of the image at the given
// place. Translucent edges are left out, since they blend with whatever lies
// below.
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <gtest/gtest.h>

namespace kittest {

inline ::testing::AssertionResult imageAt(const QImage &picture, const QString &path,
                                          QPoint at = QPoint(0, 0))
{
    const QImage expected = QImage(path).convertToFormat(QImage::Format_ARGB32);
    if (expected.isNull())
        return ::testing::AssertionFailure() << "no image " << path.toStdString();
    const QImage shown = picture.convertToFormat(QImage::Format_ARGB32);
    int compared = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb want = expected.pixel(x, y);
            if (qAlpha(want) != 255)
                continue;
            const QPoint place = at + QPoint(x, y);
            if (!shown.rect().contains(place))
                return ::testing::AssertionFailure()
                       << path.toStdString() << " reaches outside the picture";
            const QRgb got = shown.pixel(place);
            if (qAbs(qRed(got) - qRed(want)) > 2 || qAbs(qGreen(got) - qGreen(want)) > 2
                || qAbs(qBlue(got) - qBlue(want)) > 2)
                return ::testing::AssertionFailure()
                       << path.toStdString() << " differs at " << x << "," << y;
            ++compared;
        }
    }
    if (compared < 10)
        return ::testing::AssertionFailure() << path.toStdString() << " has too few opaque pixels";
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult showsImage(QWidget *widget, const QString &path,
                                             QPoint at = QPoint(0, 0))
{
    return imageAt(widget->grab().toImage(), path, at);
}

} // namespace kittest
