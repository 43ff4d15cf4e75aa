#pragma once

#include "orders/retour_defectueux.h"

#include <QString>

// How the screens and the report name a return's reason and compensation: the stored name
// after its translation key's prefix ("retour_def_motif_", "retour_def_comp_").
namespace RetourDefectueuxLabels {
QString motif(MotifRetourDefectueux motif);
QString compensation(CompensationRetourDefectueux compensation);
// The compensation's explanation in the return sheet.
QString compensationHint(CompensationRetourDefectueux compensation);
}  // namespace RetourDefectueuxLabels
