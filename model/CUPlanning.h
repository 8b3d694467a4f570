// A span of minutes cut into atoms of equal length, each with a small value.
// While `uniform` is not NoValue one value holds for the whole span and the
// storage is not used; otherwise the values are in the storage, one per atom.
#pragma once

#include "CUBitField.h"

class CUPlanning : public CUBitField
{
public:
    CUPlanning(uint32_t minutes, uint8_t minutesPerAtom, uint8_t value, uint8_t bits);
    CUPlanning(const CUPlanning &) = default;
    CUPlanning &operator=(const CUPlanning &) = default;

    // Gives the storage its size and, for a uniform planning, turns it into
    // a per-atom one whose atoms all hold the uniform value.
    bool allocate() override;

    // Length in minutes of the run of equal values that holds at minute, with
    // its value and the value after it. The walk wraps from the last atom to
    // atom 0, so a run may cross the end of the span; callers cut it. When no
    // other value follows, the result is the whole span: its minutes, or the
    // length of its atoms when a record gives them more room than minutes.
    uint32_t getRunLength(uint32_t minute, uint8_t *value, uint8_t *next) const;

    uint8_t getUniform() const { return uniform; }
    uint8_t getMinutesPerAtom() const { return minutesPerAtom; }
    uint32_t getMinutes() const { return minutes; }

    static uint32_t atomCount(uint32_t minutes, uint8_t minutesPerAtom);

protected:
    uint8_t uniform;
    uint8_t minutesPerAtom;
    uint32_t minutes;
};
