#pragma once

#include "real_estate/contrat_location.h"
#include "ui/theme.h"
#include "ui/theme_figure_colours.h"

#include <QColor>

// A lease's status colour: running green, expired red, terminated grey.
inline QColor immoContratStatutColour(StatutContrat statut) {
    switch (statut) {
    case StatutContrat::actif:
        return Theme::figureColours().goodRate;
    case StatutContrat::expire:
        return Theme::figureColours().urgent;
    case StatutContrat::resilie:
        break;
    }
    return Theme::slate;
}
