/*
 * Maps a status tone to the current theme's colour; tones other than green, orange and red give
 * slate.
 */
#include "hr/ui/statut_tone.h"

#include "ui/theme_tokens.h"

QColor statutTone(StatutColor tone) {
    const Theme::Colors& c = Theme::tokens().colors;
    switch (tone) {
    case StatutColor::green:
        return c.successGreen;
    case StatutColor::orange:
        return c.orange;
    case StatutColor::red:
        return c.errorRed;
    default:
        return c.slate;
    }
}
