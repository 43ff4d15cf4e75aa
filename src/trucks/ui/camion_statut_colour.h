#pragma once

#include "trucks/camion_statut.h"

#include <QColor>

// A truck status's colour, from the theme's tokens.
QColor camionStatutColour(CamionStatut statut);
