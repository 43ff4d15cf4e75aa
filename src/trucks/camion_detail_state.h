#pragma once

#include "docdb/database.h"
#include "session/boutique.h"
#include "trucks/camion.h"
#include "trucks/camion_operation.h"
#include "trucks/camion_service.h"
#include "trucks/camion_solde.h"
#include "trucks/truck_sources.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Navigator;

// One truck's detail page without widgets: the truck, its balance (read again after every
// answer of the live list, the last one kept when a read fails), its operations followed live
// (a failing query gives its text and a retry in place of the lists), the shop's own
// categories, the one category filter of the income and expense tabs (cleared by a change of
// tab), the expense breakdown, and what the signed-in user may do.
class CamionDetailState : public QObject {
    Q_OBJECT
public:
    enum Tab { summaryTab = 0, recettesTab = 1, depensesTab = 2 };
    // The entries of the actions card and of the phone's action sheet, in their order.
    enum class Action { addRecette, addDepense, edit };
    struct BreakdownRow {
        QString categorie;
        QString label;
        qint64 total = 0;
    };

    CamionDetailState(TruckSources sources, Boutique shop, Camion camion, QObject* parent = nullptr);
    ~CamionDetailState() override;

    // The balance, the live list and the custom categories, none waiting for another.
    void start();

    const Boutique& shop() const { return shop_; }
    const Camion& camion() const { return camion_; }

    // ---- Balance: 0 while none was ever read.
    const std::optional<CamionSolde>& solde() const { return solde_; }
    qint64 totalRecettes() const { return solde_ ? solde_->totalRecettes : 0; }
    qint64 totalDepenses() const { return solde_ ? solde_->totalDepenses : 0; }
    qint64 resultat() const { return totalRecettes() - totalDepenses(); }
    QString money(qint64 amount) const;
    QCoro::Task<void> refreshSolde();

    // ---- Live operations, newest first.
    bool loading() const { return loading_; }
    // The failure's text while the live query has failed; the lists show it with a retry.
    const std::optional<QString>& failure() const { return failure_; }
    void retry();
    const std::vector<CamionOperation>& operations() const { return operations_; }
    std::vector<CamionOperation> operationsOf(CamionOperationType type) const;
    // The filter chips after "compte_client_filter_all": the kind's categories with the shop's own
    // and those the operations use, "autre" last.
    QStringList filterCategories(CamionOperationType type) const;
    // The rows of the kind under the filter.
    std::vector<CamionOperation> rowsShown(CamionOperationType type) const;
    const std::optional<QString>& categoryFilter() const { return filter_; }
    void setCategoryFilter(std::optional<QString> categorie);
    // The expenses summed per category, largest first; empty without expenses.
    std::vector<BreakdownRow> breakdown() const;

    int tab() const { return tab_; }
    // A settled change of tab clears the filter.
    void setTab(int tab);

    QCoro::Task<void> loadCustomCategories();
    const QStringList& customCategories(CamionOperationType type) const;

    // ---- Rights, asked at every drawing.
    bool canRecord(CamionOperationType type) const { return service_.canRecord(type); }
    bool canEdit() const { return service_.canEditCamions(); }
    bool canDelete() const { return service_.canDeleteCamions(); }
    std::vector<Action> actions() const;

    // ---- Changes
    // The truck form for this truck; after a save the truck is read again (kept when gone).
    QCoro::Task<void> edit(Navigator& nav);
    // The operation form of the kind; after a save the balance and the categories are read
    // again (the row itself comes through the live list).
    QCoro::Task<void> record(Navigator& nav, CamionOperationType type);
    // The failure's text when the truck could not be deleted, none once it is.
    std::optional<QString> supprimer();

signals:
    void changed();

private:
    void listen();

    CamionService service_;
    Boutique shop_;
    Camion camion_;
    std::optional<CamionSolde> solde_;
    std::vector<CamionOperation> operations_;
    bool loading_ = true;
    std::optional<QString> failure_;
    std::optional<QString> filter_;
    int tab_ = summaryTab;
    QStringList customDepenses_;
    QStringList customRecettes_;
    docdb::ListenerRegistration registration_;
    quint64 soldeGeneration_ = 0;
};
