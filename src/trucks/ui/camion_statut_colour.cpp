/*
 * Gives a truck status its colour from the theme's tokens.
 */
#include "trucks/ui/camion_statut_colour.h"

#include "ui/theme_tokens.h"

QColor camionStatutColour(CamionStatut statut) {
    const Theme::Colors& c = Theme::tokens().colors;
    switch (statut) {
    case CamionStatut::actif: return c.truckActif;
    case CamionStatut::enPanne: return c.truckEnPanne;
    case CamionStatut::maintenance: return c.truckMaintenance;
    case CamionStatut::horsService: return c.truckHorsService;
    case CamionStatut::vendu: return c.truckVendu;
    }
    // Reached by a value that no case above names; it gets the active colour.
    return c.truckActif;
}
