#pragma once

#include "docdb/value.h"

#include <QString>

#include <array>

// The state of a truck, in the order the screens list them. The fleet's figures count actif as
// active, en_panne and maintenance as needing attention.
enum class CamionStatut { actif, enPanne, maintenance, horsService, vendu };

namespace CamionStatuts {

inline constexpr std::array<CamionStatut, 5> all{CamionStatut::actif, CamionStatut::enPanne, CamionStatut::maintenance,
                                                 CamionStatut::horsService, CamionStatut::vendu};

// "actif", "en_panne", "maintenance", "hors_service", "vendu": the one mapping the service, the
// list's query and the form share.
QString storedText(CamionStatut statut);
// "camion_status_" followed by the stored text.
QString labelKey(CamionStatut statut);
// The text form compared exactly with the four other stored texts: a missing value, another
// case ("EN_PANNE") or any other text reads actif.
CamionStatut fromFirestore(const docdb::Value& value);

}  // namespace CamionStatuts
