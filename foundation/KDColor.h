// The fixed palette from which every screen takes its colours, as style-sheet
// texts of the form rgb(r,g,b).
#pragma once

#include <string>

class KDColor
{
public:
    // Palette indices 0 to 20; the screens pass the numbers themselves.
    enum Color : int {};

    static KDColor &instance();
    std::string color(Color value) const;
    std::string color(int value) const { return color(static_cast<Color>(value)); }

    static void buildColorMap();

private:
    KDColor() = default;
};
