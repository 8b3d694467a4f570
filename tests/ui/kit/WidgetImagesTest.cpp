/*
 * Walks a table that pairs a pixel size with image names, decodes each PNG from the Qt resources
 * and compares its real size with the one its group gives.
 */
#include "KitTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Every image the setting widgets and rows name is in the program, at the
// size their layouts count on.
TEST(Resources, WidgetImagesLoadAtTheirSizes)
{
    // Has to run before the first QImage below, since ":/" paths resolve only once the resources
    // are registered.
    kittest::loadShippedTexts(); // registers the resources
    const struct
    {
        // Width first: {12, 24} is 12 wide and 24 high.
        QSize size;
        std::vector<const char *> names;
    } groups[] = {
        {{12, 24}, {"AtomLeft", "AtomRight", "AtomLeftSet", "AtomRightSet"}},
        {{36, 18}, {"ActiveSmall", "BlockSmall", "ActiveSmallDisable", "BlockSmallDisable"}},
        {{100, 20}, {"Authorise", "Blocked", "CategoryGroupBlockedDisabled", "Personality"}},
        {{20, 20},
         {"Categories_Up", "Categories_Down", "Art", "Parent_NewPortal", "Parent_Others",
          "Parent_Chat", "Parent_Risk", "Parent_Popup", "Parent_Unknown", "Parent_Messenger",
          "Parent_Search", "Parent_Sex", "Parent_Malicious", "Parent_Violence",
          "Parent_SocialNetwork", "Portrait", "Icon_Error"}},
        {{15, 15}, {"Delete", "Edit", "Edit_Confirm"}},
        {{16, 16}, {"Radio_Checked"}},
    };
    for (const auto &group : groups) {
        for (const char *name : group.names) {
            // "Edit" becomes ":/images/Edit.png"; resource paths are case-sensitive.
            const QString path = QStringLiteral(":/images/") + QLatin1String(name) + ".png";
            const QImage image(path);
            // A missing or undecodable image is null with size 0x0, so both checks fail, and the
            // loop still goes on to the remaining names.
            EXPECT_FALSE(image.isNull()) << name;
            EXPECT_EQ(image.size(), group.size) << name;
        }
    }
}

} // namespace
