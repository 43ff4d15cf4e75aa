#pragma once

#include "docdb/database.h"
#include "real_estate/bien_immobilier.h"
#include "real_estate/real_estate_sources.h"
#include "session/boutique.h"

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class KeyValueStore;
class Timer;
}  // namespace platform

// The texts a unit's card or row draws, as the rows' CardRole carries them.
namespace ImmoUniteCard {
inline const QString libelle = QStringLiteral("libelle");
inline const QString reference = QStringLiteral("reference");
inline const QString etage = QStringLiteral("etage");        // "—" when missing or below 1
inline const QString etagePill = QStringLiteral("etagePill");  // "Étage 2", empty without a floor
inline const QString locataire = QStringLiteral("locataire");  // empty without a tenant
inline const QString pieces = QStringLiteral("pieces");
inline const QString superficie = QStringLiteral("superficie");
inline const QString loyer = QStringLiteral("loyer");
inline const QString charges = QStringLiteral("charges");  // "+ 5 000 GNF charges", empty without
inline const QString statut = QStringLiteral("statut");
}  // namespace ImmoUniteCard

// A building's page without its widgets: its units followed live (ordered by floor, then by
// label), its figures, the floor, status and search filters (the search taken 350 ms after the
// last keystroke), the rows as cards (grouped by floor) or as a table, and the cards-or-table
// choice kept on the device.
class ImmoImmeubleState : public QObject {
    Q_OBJECT
public:
    static constexpr int kSearchDelayMs = 350;
    static inline const QString indexLabel = QStringLiteral("ImmeubleDetail.Appartements");
    enum class Status { loading, ready, failed };

    // The list's rows: floor headings and units. A plain model: the state resets it as a whole,
    // a building's units being few.
    class Rows : public QAbstractListModel {
    public:
        enum Role { HeadingRole = Qt::UserRole + 1, CardRole, EtageRole };
        struct Row {
            std::optional<qint64> heading;  // a heading of that floor; none: a unit
            BienImmobilier unit;
            QVariantMap card;  // the unit's texts
        };
        using QAbstractListModel::QAbstractListModel;
        int rowCount(const QModelIndex& parent = QModelIndex()) const override;
        QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
        const Row& at(int row) const { return rows_.at(size_t(row)); }
        void reset(std::vector<Row> rows);

    private:
        std::vector<Row> rows_;
    };

    ImmoImmeubleState(ImmoSources sources, platform::KeyValueStore& store, Boutique shop, BienImmobilier immeuble,
                      QObject* parent = nullptr);
    ~ImmoImmeubleState() override;

    const Boutique& shop() const { return shop_; }
    const BienImmobilier& immeuble() const { return immeuble_; }
    // After an edit the page shows the building it returned.
    void setImmeuble(BienImmobilier immeuble);

    // ---- The live units
    Status status() const { return status_; }
    const std::exception_ptr& lastError() const { return error_; }
    const std::vector<BienImmobilier>& units() const { return units_; }
    int occupiedCount() const;
    int vacantCount() const;
    qint64 monthlyIncome() const;
    // The floors above 0, ascending.
    std::vector<qint64> floors() const;

    // ---- Filters
    const std::optional<qint64>& floor() const { return floor_; }
    void setFloor(std::optional<qint64> floor);
    const std::optional<QString>& statut() const { return statut_; }
    void setStatut(std::optional<QString> statut);
    void setSearchText(const QString& text);
    const QString& searchTerm() const { return term_; }
    std::vector<BienImmobilier> filtered() const;
    // Cards grouped under floor headings: no floor chosen and two floors at least.
    bool grouped() const;
    Rows* rows() const { return rows_.get(); }

    // ---- Texts
    static QString tenantName(const BienImmobilier& u);
    static QString searchText(const BienImmobilier& u);
    static qint64 floorOf(const BienImmobilier& u) { return u.etage.value_or(0); }
    QVariantMap card(const BienImmobilier& u) const;
    QString money(qint64 amount) const;
    // The occupancy line's total: the units, or 1 without.
    int occupancyTotal() const { return units_.empty() ? 1 : int(units_.size()); }

    // ---- Layout
    bool tableView() const { return tableView_; }
    void noteBuild(bool mobile);
    void toggleLayout();

    // ---- Rights
    bool canModify() const;
    // The new-unit form opens at once when asked and allowed.
    bool opensNewUnitAtOnce(bool asked) const { return asked && canModify(); }

signals:
    // The units, the building or the filters changed: the header and the rows are drawn again.
    void changed();
    void layoutChanged();

private:
    void listen();
    void rebuild();
    void applySearch();

    ImmoSources sources_;
    platform::KeyValueStore& store_;
    Boutique shop_;
    BienImmobilier immeuble_;
    Status status_ = Status::loading;
    std::exception_ptr error_;
    std::vector<BienImmobilier> units_;
    std::optional<qint64> floor_;
    std::optional<QString> statut_;
    QString text_;
    QString term_;
    std::unique_ptr<platform::Timer> searchTimer_;
    docdb::ListenerRegistration registration_;
    std::unique_ptr<Rows> rows_;
    bool tableView_ = false;
};
