#include "CUPlanning.h"

#include <algorithm>

uint32_t CUPlanning::atomCount(uint32_t minutes, uint8_t minutesPerAtom)
{
    if (minutesPerAtom == 0)
        return 0;
    return static_cast<uint32_t>((uint64_t(minutes) + minutesPerAtom - 1) / minutesPerAtom);
}

CUPlanning::CUPlanning(uint32_t minutes, uint8_t minutesPerAtom, uint8_t value, uint8_t bits)
    : CUBitField(atomCount(minutes, minutesPerAtom), bits)
    , uniform(value)
    , minutesPerAtom(minutesPerAtom)
    , minutes(minutes)
{
    if (value == NoValue)
        CUPlanning::allocate();
}

bool CUPlanning::allocate()
{
    if (!CUBitField::allocate())
        return false;
    if (uniform != NoValue) {
        const uint8_t old = uniform;
        uniform = NoValue;
        // Whole atoms only, as the service fills them; without an atom length
        // (a damaged record) every atom takes the value.
        const uint64_t atoms = minutesPerAtom ? minutes / minutesPerAtom : count;
        writeValues(0, old, atoms);
    }
    return true;
}

uint32_t CUPlanning::getRunLength(uint32_t minute, uint8_t *value, uint8_t *next) const
{
    auto answer = [&](uint8_t v, uint8_t n, uint64_t length) {
        if (value)
            *value = v;
        if (next)
            *next = n;
        return static_cast<uint32_t>(std::min<uint64_t>(length, UINT32_MAX));
    };
    if (uniform != NoValue)
        return answer(uniform, uniform, minutes);
    // A record without an atom length cannot place a minute in an atom: the
    // first atom's value stands for the whole span.
    if (minutesPerAtom == 0) {
        const uint8_t v = getValue(0);
        return answer(v, v, minutes);
    }

    uint64_t atom = minute / minutesPerAtom;
    const uint8_t v = getValue(static_cast<uint32_t>(std::min<uint64_t>(atom, UINT32_MAX)));
    uint64_t length = minutesPerAtom - minute % minutesPerAtom;
    const uint64_t span = uint64_t(count) * minutesPerAtom;
    // Every step reads one atom and the walk ends at the first value that
    // differs, so a storage shorter than the record claims (NoValue beyond
    // its end) also ends it early.
    for (;;) {
        atom = atom + 1 >= count ? 0 : atom + 1;
        const uint8_t w = getValue(static_cast<uint32_t>(atom));
        if (w != v)
            return answer(v, w, length);
        if (v == NoValue)
            break;
        length += minutesPerAtom;
        if (length > span) {
            // The run covers every atom. A record whose minutes fall short of
            // its atoms would otherwise send a caller walking the week back
            // here minute by minute, each call walking every atom again.
            return answer(v, v, std::max<uint64_t>(minutes, span));
        }
    }
    return answer(v, v, minutes);
}
