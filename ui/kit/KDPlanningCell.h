// One half-hour of the weekly planning grid: allowed or blocked, drawn with
// the left or right half of an hour's block.
#pragma once

#include <QLabel>

namespace KD {

class PlanningCell : public QLabel
{
public:
    PlanningCell();

    void setBlocked(bool value);
    bool isBlocked() const;
    // The second half-hour of an hour: an odd column of the grid.
    void setRightHalf(bool value);
    void updatePixmap();

private:
    bool rightHalf;
    bool blocked;
};

} // namespace KD
