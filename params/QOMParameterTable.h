#pragma once

// The instrument's parameter table: one row per parameter, or per run of like parameters
// that differ only in the number in their names. The parameter list builds its 462
// parameter objects from it; nothing else describes a parameter.

#include <vector>

enum class NXParamKind
{
    Float,
    FloatLog,
    Int,
    Bool
};

struct QOMParameterRow
{
    enum Flags : unsigned
    {
        automatable = 1u << 0,
        notResettable = 1u << 1,
        /** A Bool that reads back -1 rather than 0 when off. */
        offIsMinusOne = 1u << 2,
        /** An Int whose text is one more than its value: a 0-based index that the player counts from
            1 (chord slot and page, pattern, track, amp channel), or the dice note count. */
        textFromOne = 1u << 3,
    };

    int firstId;
    /** Number of consecutive ids; "{n}" in the names becomes the member's number. */
    int count;
    NXParamKind kind;
    const char* shortName;
    const char* fullText;
    float minValue;
    float maxValue;
    float defaultValue;
    unsigned flags = 0;
    /** Number of the first member of a run and the step to the next one. */
    int firstNumber = 1;
    int numberStep = 1;
    /** The real value is stored divided by this (milliseconds kept as seconds). */
    float storedDivisor = 1.0f;
};

namespace QOMParameterTable
{
const std::vector<QOMParameterRow>& rows();
}
