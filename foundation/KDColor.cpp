/*
 * The colours sit in one map outside the object, which holds no data of its own; instance() fills
 * that map before it hands out the object, and color() only reads it.
 */
#include "KDColor.h"

#include <map>

namespace {
std::map<int, std::string> &colorMap()
{
    static std::map<int, std::string> map;
    return map;
}
} // namespace

KDColor &KDColor::instance()
{
    // Built on first use, so no other global's initialisation can see an empty palette.
    static KDColor object = [] {
        // The language runs this initialiser once even when threads race to get here, so lookups
        // need no lock unless buildColorMap() is called again meanwhile.
        buildColorMap();
        return KDColor();
    }();
    return object;
}

void KDColor::buildColorMap()
{
    auto &map = colorMap();
    map[0] = "rgb(0,0,255)";
    map[1] = "rgb(41,170,226)";
    map[2] = "rgb(48,143,205)";
    map[3] = "rgb(228,33,33)";
    map[4] = "rgb(238,68,52)";
    map[5] = "rgb(0,255,0)";
    map[6] = "rgb(63,180,152)";
    map[7] = "rgb(135,135,134)";
    map[8] = "rgb(237,237,237)";
    map[9] = "rgb(111,111,111)";
    map[10] = "rgb(0,0,0)";
    map[11] = "rgb(55,55,54)";
    map[13] = "rgb(255,255,255)";
    map[14] = "rgb(232,73,15)";
    map[15] = "rgb(243,144,38)";
    map[16] = "rgb(239,125,0)";
    map[17] = "rgb(187,226,255)";
    map[18] = "rgb(0,255,255)";
    map[19] = "rgb(255,255,225)";
    map[20] = "rgb(180,180,180)";
    map[12] = "rgb(70,70,70)";
}

std::string KDColor::color(Color value) const
{
    const auto &map = colorMap();
    const auto it = map.find(static_cast<int>(value));
    // An index without an entry, such as 21 or -1, gives white, the same text as index 13.
    return it != map.end() ? it->second : std::string("rgb(255,255,255)");
}
