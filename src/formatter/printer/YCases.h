#pragma once
// The letter cases the printer gives keywords and names.

/// Letter case the printer gives a kind of word.
enum YCases : int {
    ycUpper = 0, ///< letters a-z made capital
    ycLower = 1, ///< letters A-Z made small
    ycInits = 2, ///< first character capital, the rest small
    ycFixed = 3, ///< unchanged (keywords keep their canonical capitals)
};
