#pragma once

#include "session/boutique.h"
#include "suppliers/fournisseur.h"
#include "suppliers/fournisseur_detail_state.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

// What the supplier detail screen asks of the supplier screens beside it, each shown over host.
// A hook left empty takes its action off the screen (the currency chooser: only the shop's
// supplier currency is shown).
struct FournisseurDetailPorts {
    // The direct-delivery form for the shop and supplier: the created delivery's id, none when
    // closed without one.
    std::function<QCoro::Task<std::optional<QString>>(QWidget* host, Boutique boutique, Fournisseur fournisseur)> livraisonForm;
    // Picks receipt files (several at once) and stores them under the delivery: the stored ones
    // in the picker's order, a file that could not be stored left out. picked is told before the
    // first upload that files were chosen; never when the picker was cancelled.
    std::function<QCoro::Task<std::vector<RecuFichier>>(QWidget* host, QString boutiqueId, QString livraisonId, std::function<void()> picked)>
        envoyerRecus;
    // Shows one stored receipt (its own error toast when it cannot).
    std::function<QCoro::Task<void>(QWidget* host, QString nom, QString url)> voirRecu;
    // The display-currency chooser: the code chosen, none when closed.
    std::function<QCoro::Task<std::optional<QString>>(QWidget* host, Boutique boutique, QString current)> choisirDevise;
};
