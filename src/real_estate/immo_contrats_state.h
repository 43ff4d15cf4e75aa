#pragma once

#include "real_estate/contrat_location.h"
#include "real_estate/real_estate_sources.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QueryListModel;
namespace platform {
class KeyValueStore;
}

// The lease list without its widgets: the shop's leases as a live list (newest first) under
// the status filter, the cards-or-table choice kept on the device, the rights of its controls
// and the termination.
class ImmoContratsState : public QObject {
    Q_OBJECT
public:
    // The model's roles beyond the card's: the tenant's name, the period "du → au", the start and
    // end texts, the status (StatutContrat as an int), whether it ends within 30 days, whether it
    // runs (its controls show).
    static constexpr int LocataireRole = Qt::UserRole + 64;
    static constexpr int PeriodeRole = Qt::UserRole + 65;
    static constexpr int DebutRole = Qt::UserRole + 66;
    static constexpr int FinRole = Qt::UserRole + 67;
    static constexpr int StatutRole = Qt::UserRole + 68;
    static constexpr int ExpirationRole = Qt::UserRole + 69;
    static constexpr int ActifRole = Qt::UserRole + 70;

    static inline const QString motifParDefaut = QStringLiteral("Résiliation manuelle");
    // The filter's entries as stored, "Tous" first (no filter); a screen says them through
    // ImmoShownLabel.
    static QStringList filtres();

    ImmoContratsState(ImmoSources sources, platform::KeyValueStore& store, Boutique shop, QObject* parent = nullptr);
    ~ImmoContratsState() override;

    const ImmoSources& sources() const { return sources_; }
    const Boutique& shop() const { return shop_; }
    QueryListModel* list() const { return list_.get(); }
    std::optional<ContratLocation> contratAt(int row) const;

    // ---- Status filter: none, or a stored label.
    const std::optional<StatutContrat>& filtre() const { return filtre_; }
    QString filtreLabel() const;
    void setFiltre(std::optional<StatutContrat> statut);
    // "Tous" or a status label.
    void setFiltreLabel(const QString& label);

    // ---- Layout: a phone shows cards without changing the stored choice.
    bool tableStored() const { return tableView_; }
    bool tableShown(bool mobile) const { return tableView_ && !mobile; }
    void toggleLayout();

    // ---- Rights, read at each ask: the single rights, not the broad one.
    bool canEdit() const;
    bool canResilier() const;

    // ---- Texts
    static QString nomOuNa(const docdb::Map& copy);
    static QString date(const QDateTime& at);
    QString loyer(const ContratLocation& c) const;
    // "Contrat CTR… — Villa Sow".
    static QString resiliationLine(const ContratLocation& c);

    // Terminates the lease with the reason (trimmed, the default when empty); empty when done,
    // else the error's text.
    QCoro::Task<QString> resilier(ContratLocation contrat, QString motif);

signals:
    void filtreChanged();
    void layoutChanged();

private:
    docdb::Query query() const;

    ImmoSources sources_;
    platform::KeyValueStore& store_;
    Boutique shop_;
    std::unique_ptr<QueryListModel> list_;
    std::optional<StatutContrat> filtre_;
    bool tableView_ = false;
};
