/*
 * Keeps the chosen files in a list in memory, in the order they were added, and signals when it
 * changes; picking and viewing are left to the hooks.
 */
#include "suppliers/livraison_recus.h"

#include <QPointer>

LivraisonRecus::LivraisonRecus(Hooks hooks, QObject* parent) : QObject(parent), hooks_(std::move(hooks)) {}

QCoro::Task<void> LivraisonRecus::choisirFichiers() {
    if (!hooks_.pick) co_return;
    // The person may close the form while the picker is open, so the result is dropped if this
    // object is gone.
    QPointer<LivraisonRecus> self(this);
    auto picking = hooks_.pick();
    const std::vector<PickedFile> picked = co_await picking;
    if (self) ajouterFichiers(picked);
}

void LivraisonRecus::ajouterFichiers(const std::vector<PickedFile>& fichiers) {
    if (fichiers.empty()) return;
    // Files are appended without comparison: one picked twice is listed twice.
    fichiers_.insert(fichiers_.end(), fichiers.begin(), fichiers.end());
    emit fichiersChanged();
}

void LivraisonRecus::retirerFichier(int index) {
    if (index < 0 || index >= int(fichiers_.size())) return;
    fichiers_.erase(fichiers_.begin() + index);
    emit fichiersChanged();
}

void LivraisonRecus::voirFichier(int index) const {
    if (hooks_.view && index >= 0 && index < int(fichiers_.size())) hooks_.view(fichiers_[size_t(index)]);
}
