/*
 * Loads images from the compiled-in resources and checks their pixel sizes, then looks at the
 * sizes and one corner of the window icon. The resources must be registered first, which each test
 * does by loading the shipped texts.
 */
#include "KitTestSupport.h"

#include <QIcon>
#include <QImage>
#include <gtest/gtest.h>

namespace {

TEST(Resources, KitImagesLoadAtTheirSizes)
{
    kittest::loadShippedTexts(); // registers the resources
    const struct
    {
        const char *path;
        QSize size;
    } images[] = {
        {":/images/Button_OK_Static.png", {100, 30}},
        {":/images/Button_OK_Click.png", {100, 30}},
        {":/images/Button_CANCEL_Static.png", {100, 30}},
        {":/images/Button_CANCEL_Click.png", {100, 30}},
        {":/images/CloseWin10_Gris.png", {45, 29}},
        {":/ZODiruzavade7/images/CloseWin10_Press.png", {45, 29}},
        {":/images/Close_Small.png", {15, 15}},
        {":/images/Close_Small_Press.png", {15, 15}},
        {":/images/Bullet.png", {13, 13}},
        {":/images/CBDownArrow.png", {16, 16}},
        {":/images/app.bmp", {25, 25}},
    };
    for (const auto &image : images) {
        const QImage loaded(QString::fromLatin1(image.path));
        // QImage reports a missing or undecodable file only by being null. Both checks are
        // EXPECTs, so one bad image does not hide the others.
        EXPECT_FALSE(loaded.isNull()) << image.path;
        EXPECT_EQ(loaded.size(), image.size) << image.path;
    }
}

TEST(Resources, WindowIconHoldsEverySize)
{
    kittest::loadShippedTexts();
    const QIcon icon(QStringLiteral(":/images/app.ico"));
    // Stops here because an empty icon would yield no pixels to examine below.
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (int side : {16, 24, 32, 48, 256})
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
    // The corners outside the shield stay transparent.
    const QImage small = icon.pixmap(QSize(16, 16)).toImage();
    // Row 15 is the last of 16, so this is the bottom-left corner; alpha 0 is fully transparent.
    EXPECT_EQ(qAlpha(small.pixel(0, 15)), 0);
}

} // namespace
