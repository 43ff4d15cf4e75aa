/*
 * Puts the figures in a map, with the result computed at the call so that it agrees with the
 * totals beside it.
 */
#include "trucks/camion_fleet_stats.h"

docdb::Map CamionFleetStats::toMap() const {
    namespace FSK = CamionFleetStatsKeys;
    return docdb::Map{{FSK::camionsCount, camionsCount},   {FSK::camionsActifs, camionsActifs}, {FSK::camionsAlerte, camionsAlerte},
                      {FSK::totalRecettes, totalRecettes}, {FSK::totalDepenses, totalDepenses}, {FSK::resultat, resultat()},
                      {FSK::operationsCount, operationsCount}};
}
