#pragma once

#include "real_estate/bien_immobilier.h"
#include "real_estate/filtre_biens_type.h"
#include "real_estate/immo_live_source.h"
#include "real_estate/immobilier_occupancy_service.h"
#include "real_estate/real_estate_sources.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class QueryListModel;
namespace platform {
class KeyValueStore;
class Timer;
}  // namespace platform

// The texts a property's card or row draws, as the list's CardRole carries them.
namespace ImmoBienCard {
inline const QString immeuble = QStringLiteral("immeuble");  // bool: a building's card
inline const QString nom = QStringLiteral("nom");
inline const QString reference = QStringLiteral("reference");
inline const QString adresse = QStringLiteral("adresse");
inline const QString adresseComplete = QStringLiteral("adresseComplete");
inline const QString statut = QStringLiteral("statut");
inline const QString type = QStringLiteral("type");
inline const QString affectation = QStringLiteral("affectation");
inline const QString superficie = QStringLiteral("superficie");  // "85 m²"
inline const QString loyer = QStringLiteral("loyer");            // the rent shown, as money
// A building's: units, occupied units, floors ("—" without), the occupied units' rent as money,
// the table's badge ("2/3 occupés", else "Immeuble").
inline const QString units = QStringLiteral("units");
inline const QString occupied = QStringLiteral("occupied");
inline const QString etages = QStringLiteral("etages");
inline const QString revenus = QStringLiteral("revenus");
inline const QString badge = QStringLiteral("badge");
}  // namespace ImmoBienCard

// The property list without its widgets: the shop's buildings and stand-alone premises (never a
// building's units) on a live query chosen by the search term and the kind filter, the status
// filter, the buildings' occupancy followed live, the search taken 350 ms after the last
// keystroke, the cards-or-table choice kept on the device, the rights and the deletion.
class ImmoBiensState : public QObject {
    Q_OBJECT
public:
    static constexpr int kSearchDelayMs = 350;
    static constexpr int CardRole = Qt::UserRole + 64;
    static inline const QStringList statuts{QStringLiteral("Occupé"), QStringLiteral("Vacant"), QStringLiteral("En Maintenance"),
                                            QStringLiteral("Hors Service")};

    ImmoBiensState(ImmoSources sources, platform::KeyValueStore& store, Boutique shop, FiltreBiensType filtre, QObject* parent = nullptr);
    ~ImmoBiensState() override;

    const Boutique& shop() const { return shop_; }
    const ImmoSources& sources() const { return sources_; }
    QueryListModel* list() const { return list_.get(); }
    std::optional<BienImmobilier> bienAt(int row) const;

    // ---- Filters
    FiltreBiensType filtre() const { return filtre_; }
    // "Immeubles" also clears the status; the others keep it.
    void setFiltre(FiltreBiensType filtre);
    const std::optional<QString>& statut() const { return statut_; }
    void setStatut(std::optional<QString> statut);
    // The status drop-down shows except under "Immeubles".
    bool showsStatut() const;
    // Each keystroke; the term follows kSearchDelayMs after the last one.
    void setSearchText(const QString& text);
    const QString& searchTerm() const { return term_; }
    // How many queries the list has been given: one per change of filter or of the term.
    int queriesStarted() const { return queries_; }
    // A unit never shows; the kind filter, then the status (not under "Immeubles").
    bool passes(const BienImmobilier& b) const;

    // ---- Occupancy, followed while buildings may show.
    bool followsOccupancy() const { return occupancySub_.active(); }
    ImmeubleOccupancy occupancyOf(const QString& immeubleId) const;

    // ---- Texts
    QVariantMap card(const BienImmobilier& b) const;
    QString money(qint64 amount) const;
    QString emptyMessage() const;
    static QString emptyTitle();
    static QString errorText();
    static QString confirmTitle(const BienImmobilier& b);
    static QString confirmMessage(const BienImmobilier& b);

    // ---- Layout: a phone's build falls back to cards for the page's life, the stored choice kept.
    bool tableView() const { return tableView_; }
    void noteBuild(bool mobile);
    void toggleLayout();

    // ---- Rights, read at each ask: the two single rights.
    bool canEdit() const;
    bool canDelete() const;

    // Deletes the property or building; "" once done, else the refusal's text (a let property's).
    QCoro::Task<QString> remove(BienImmobilier b);
    static QString removedText(const BienImmobilier& b);

signals:
    void filtersChanged();
    void occupancyChanged();
    void layoutChanged();

private:
    docdb::Query query() const;
    void requery();
    void followOccupancy();
    void applySearch();

    ImmoSources sources_;
    platform::KeyValueStore& store_;
    Boutique shop_;
    FiltreBiensType filtre_;
    std::optional<QString> statut_;
    QString text_;
    QString term_;
    int queries_ = 0;
    std::unique_ptr<platform::Timer> searchTimer_;
    std::unique_ptr<QueryListModel> list_;
    ImmeubleOccupancyMap occupancy_;
    ImmoSubscription occupancySub_;
    bool tableView_ = false;
    bool mobileSeen_ = false;
};
