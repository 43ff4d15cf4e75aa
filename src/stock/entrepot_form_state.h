#pragma once

#include "session/boutique.h"
#include "stock/entrepot.h"
#include "stock/entrepot_figures.h"
#include "stock/stock_sources.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

// The create and edit form of a warehouse: the enterprise's shops to tick (the screen's own
// always ticked) and the save.
class EntrepotFormState {
public:
    // Reads the enterprise's shops once; throws the read's failure (the form does not open).
    static QCoro::Task<std::vector<Boutique>> loadBoutiques(docdb::Database db, platform::KeyValueStore& store);

    EntrepotFormState(StockSources sources, Boutique shop, std::vector<Boutique> boutiques,
                      std::optional<Entrepot> editing = std::nullopt);

    bool editing() const { return editing_.has_value(); }
    const std::optional<Entrepot>& entrepot() const { return editing_; }
    QString initialNom() const { return editing_ ? editing_->nom : QString(); }
    QString initialAdresse() const { return editing_ ? editing_->adresse.value_or(QString()) : QString(); }
    const std::vector<Boutique>& boutiques() const { return boutiques_; }

    bool isTicked(const QString& boutiqueId) const { return selected_.contains(boutiqueId); }
    // Ticks or unticks; the screen's own shop stays ticked.
    void setTicked(const QString& boutiqueId, bool ticked);
    // "warehouse_shared" under a ticked shop that is not the screen's.
    bool showsSharedHint(const QString& boutiqueId) const { return isTicked(boutiqueId) && boutiqueId != shop_.id; }

    // The required-field error of the name, or none.
    static std::optional<QString> nomError(const QString& nom);
    // The map handed to the record: the name as typed, the address (none when never filled),
    // the ticked shops in the loaded order, active.
    docdb::Map buildMap(const QString& nom, const std::optional<QString>& adresse) const;
    // Validates, then creates or updates; a refusal comes back with its text and writes nothing.
    EntrepotOutcome save(const QString& nom, const std::optional<QString>& adresse) const;

private:
    StockSources sources_;
    Boutique shop_;
    std::vector<Boutique> boutiques_;
    std::optional<Entrepot> editing_;
    QSet<QString> selected_;
};
