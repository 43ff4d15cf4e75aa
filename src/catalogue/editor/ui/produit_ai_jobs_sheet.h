#pragma once

#include "catalogue/produit_ai_jobs_sheet_state.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class BottomSheet;
class QWidget;
class ToastCenter;

namespace ProduitAiJobsSheet {

// The user's AI jobs of the shop in a sheet dragged between 45 % and 92 % of the window (72 %
// at first); completes when it closes.
QCoro::Task<void> showProductAiJobsSheet(CatalogueSources sources, QString boutiqueId, ToastCenter& toasts, QWidget* host,
                                         std::optional<QString> entrepriseId,
                                         ProduitAiJobsSheetState::Apply apply);
// The sheet over a state the caller made (the sheet takes it over); opened, not awaited.
BottomSheet* open(ProduitAiJobsSheetState* state, ToastCenter& toasts, QWidget* host);
// One job's card.
QWidget* jobTile(const ProduitAiJob& job, ProduitAiJobsSheetState& state, QWidget* parent);

}  // namespace ProduitAiJobsSheet
