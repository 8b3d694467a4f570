// The application-wide override cursor that hover feedback uses. Widgets set
// a pointing hand on every enter and an arrow on every leave; replacing the
// cursor on top instead of pushing a new one keeps Qt's cursor stack at one
// entry however often that happens.
#pragma once

#include <Qt>

namespace KD {

void setOverrideCursorShape(Qt::CursorShape shape);

} // namespace KD
