#pragma once

#include <QtGlobal>

// Whole amounts and the French words every document writes for them: "cents" and
// "quatre-vingts" agree only when nothing but a noun follows, "mille" never, the scale nouns do.
struct FrenchWordsCase {
    qint64 amount;
    const char* words;
};

inline constexpr FrenchWordsCase kFrenchWordsCases[] = {
    {1500, "mille cinq cents"},
    {80, "quatre-vingts"},
    {81, "quatre-vingt-un"},
    {200, "deux cents"},
    {250, "deux cent cinquante"},
    {1000000, "un million"},
    {2500000, "deux millions cinq cent mille"},
    {3000000, "trois millions"},
    {2600000, "deux millions six cent mille"},
    {1200000000, "un milliard deux cents millions"},
};
