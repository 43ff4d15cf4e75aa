#pragma once

#include "hr/statut_color.h"

#include <QColor>

// The theme's colour of a status tone: the chips of every HR list.
QColor statutTone(StatutColor tone);
