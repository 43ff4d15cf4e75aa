#pragma once

#include "session/boutique.h"
#include "stock/entrepot.h"
#include "stock/entrepot_detail_state.h"

#include <functional>
#include <optional>
#include <vector>

class BottomSheet;
class QWidget;
class ToastCenter;

namespace EntrepotSheets {

// The create or edit form over the enterprise's shops; onSaved runs after a save, once the
// sheet has closed.
BottomSheet* openForm(QWidget* host, const StockSources& sources, ToastCenter& toasts, const Boutique& shop, std::vector<Boutique> boutiques,
                      std::optional<Entrepot> editing, std::function<void()> onSaved);
// The summary sheet; each action closes it before it runs.
BottomSheet* openDetail(QWidget* host, const StockSources& sources, const Boutique& shop, const Entrepot& entrepot,
                        EntrepotDetailState::Handlers handlers);

}  // namespace EntrepotSheets
