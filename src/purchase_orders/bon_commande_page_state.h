#pragma once

#include "purchase_orders/purchase_order_sources.h"
#include "session/boutique.h"
#include "session/utilisateur.h"
#include "suppliers/bon_commande.h"
#include "suppliers/bon_commande_data.h"
#include "suppliers/fournisseur.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

class QueryListModel;

// The purchase-order list without widgets: a shop's orders as a live paged list under the
// filters (number, day range, user, supplier, status), the four live status counts, the day
// buttons, the reset, the layout choice, the type-ahead suggestions, and the status changes.
class BonCommandePageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;
    using DateRange = std::pair<QDateTime, QDateTime>;

    // A count's state: waiting for its first answer, failed, or the number of orders.
    struct Count {
        bool loading = true;
        bool failed = false;
        qint64 value = 0;
    };

    BonCommandePageState(PurchaseOrderSources sources, Boutique shop, QObject* parent = nullptr);
    ~BonCommandePageState() override;

    const Boutique& shop() const { return shop_; }
    QueryListModel* list() const { return list_; }
    std::optional<BonCommande> orderAt(int row) const;
    // Renewed when the list must read again from its first page.
    const QString& listKey() const { return listKey_; }

    // The title card: "Bons de commande", then " — " and the range when one is set. Without the
    // name (a phone, whose bar shows it), the range alone when one is set.
    QString title(bool withName = true) const;
    bool canCreate() const;

    // Cards always on a phone-sized window; a phone build also drops the table choice in memory.
    bool showTable(bool mobile);
    bool tableView() const { return tableView_; }
    // Flips the layout and stores it on the signed-in user's record ("viewTypeBonCommande").
    void toggleLayout();

    // ---- Filters ----
    const std::optional<DateRange>& dateRange() const { return range_; }
    void setDateRange(std::optional<DateRange> range);
    // The single day days after the range's start (today when none), 00:00:00 to 23:59:59.
    void updateDateRange(int days);
    const QString& numeroText() const { return numero_; }
    void setNumeroText(const QString& text);
    std::optional<StatutBonCommande> statut() const { return statut_; }
    void chooseStatut(StatutBonCommande statut);
    const std::optional<QString>& userId() const { return userId_; }
    const QString& userText() const { return userText_; }
    void chooseUser(const Utilisateur& user);
    void clearUser();
    const std::optional<QString>& fournisseurId() const { return fournisseurId_; }
    const QString& fournisseurText() const { return fournisseurText_; }
    void chooseFournisseur(const Fournisseur& fournisseur);
    void clearFournisseur();
    // All dates, statuses, users and suppliers; the texts emptied.
    void reset();
    // The filters that narrow the list now, and whether a phone shows their fields (folded
    // at first, so that the list keeps the height of the screen).
    int activeFilters() const;
    bool filtersExpanded() const { return filtersExpanded_; }
    void toggleFilters();

    // The loaded users or suppliers whose name contains text, in any case, in list order.
    std::vector<Utilisateur> userSuggestions(const QString& text) const;
    std::vector<Fournisseur> fournisseurSuggestions(const QString& text) const;
    const std::vector<Utilisateur>& users() const { return users_; }
    const std::vector<Fournisseur>& fournisseurs() const { return fournisseurs_; }

    // The list's query, and a count's: the same filters with the count's own status.
    docdb::Query query() const;
    docdb::Query countQuery(StatutBonCommande statut) const;
    const Count& count(StatutBonCommande statut) const;

    // ---- Status changes (after the screen's confirmation) ----
    // The stored order decides: one that changed meanwhile is refused with a toast; the list
    // reads again either way.
    QCoro::Task<bool> valider(BonCommande order);
    QCoro::Task<bool> annuler(BonCommande order);
    // After a creation, a payment or a reception.
    void renewListKey();

    // Loads the shop's users and suppliers once; a failure leaves the list empty.
    QCoro::Task<void> loadChoices();

signals:
    void changed();
    void countsChanged();
    void choicesLoaded();
    // Texts already translated.
    void toast(bool success, const QString& message);

private:
    QCoro::Task<bool> changeStatut(BonCommande order, bool valider);
    void requery();
    void listenCounts();

    PurchaseOrderSources sources_;
    Boutique shop_;
    BonCommandeData data_;
    QueryListModel* list_ = nullptr;
    QString listKey_;
    bool tableView_ = false;
    std::optional<DateRange> range_;
    bool filtersExpanded_ = false;
    QString numero_;
    std::optional<StatutBonCommande> statut_;
    std::optional<QString> userId_;
    QString userText_;
    std::optional<QString> fournisseurId_;
    QString fournisseurText_;
    std::vector<Utilisateur> users_;
    std::vector<Fournisseur> fournisseurs_;
    std::array<Count, 4> counts_;
    std::vector<docdb::ListenerRegistration> countListeners_;
};
