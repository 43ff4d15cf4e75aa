#pragma once

#include "suppliers/fournisseur.h"

#include <optional>

class BottomSheet;
class FournisseurPageState;
class QWidget;

// The supplier sheet: the name (required), the phone, the e-mail and the two-line address.
// Save writes through the directory's state and closes the sheet; a refused name says why
// under its field and keeps what was typed; cancel writes nothing.
namespace FournisseurFormSheet {

BottomSheet* show(FournisseurPageState& state, QWidget* host, std::optional<Fournisseur> fournisseur = std::nullopt);

}  // namespace FournisseurFormSheet
