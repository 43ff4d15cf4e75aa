#pragma once

#include "customers/compte_client_service.h"
#include "customers/mouvement_filter_proxy.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QueryListModel;

// The account page without its widgets: the shown customer and balance, the live movements
// (one listener, restarted by a refresh) with their totals, the movements tab's search and
// kind, and the deposit and withdrawal form's checks and outcome.
class ClientComptePageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kRecentCount = 5;
    // Shows the receipt options of a movement; completes when they close.
    using ShowReceipt = std::function<QCoro::Task<void>(Boutique, MouvementCompteClient)>;

    ClientComptePageState(CashDevice device, Boutique shop, Customer client, std::function<void(const Customer&)> onUpdated,
                          ShowReceipt showReceipt, QObject* parent = nullptr);
    ~ClientComptePageState() override;

    const Boutique& shop() const { return shop_; }
    const Customer& client() const { return client_; }
    qint64 balance() const { return client_.soldeCompte; }
    QString money(qint64 amount) const;
    bool refreshingBalance() const { return refreshing_; }
    bool loadingMovements() const { return loading_; }

    // Every loaded movement, newest first, and what is figured over all of them (the search
    // and the kind aside).
    QueryListModel* movements() const { return list_; }
    std::vector<MouvementCompteClient> loaded() const;
    qint64 depositsTotal() const;
    qint64 withdrawalsTotal() const;
    int movementCount() const;
    // The summary's newest five, and whether there are more.
    QAbstractItemModel* recent() const { return recent_; }
    bool hasMoreThanRecent() const { return movementCount() > kRecentCount; }

    // ---- The movements tab ----
    QAbstractItemModel* shown() const { return shown_; }
    int shownCount() const;
    const QString& search() const { return search_; }
    void setSearch(const QString& text);
    MouvementFilter filter() const { return filter_; }
    void setFilter(MouvementFilter filter);
    void clearFilters();
    bool filtering() const { return !search_.trimmed().isEmpty() || filter_ != MouvementFilter::all; }
    // The empty state's text key.
    QString emptyKey() const;
    // The movement of a shown or recent row.
    MouvementCompteClient mouvementOf(const QModelIndex& index) const;
    QCoro::Task<void> openReceipt(MouvementCompteClient m);

    // The balance read again and the movements listened to again.
    void refresh();
    QCoro::Task<void> refreshSolde();

    // ---- The deposit and withdrawal form ----
    // False, with the "permission_denied" toast, for a user who may not record movements.
    bool mayOpenForm();
    // The typed amount read with the shop's currency.
    qint64 amountOf(const QString& typed) const;
    // Checked against the shown balance first; then recorded, and on success the form is asked
    // to close, the shown balance becomes the movement's, onUpdated hears it, the success toast
    // shows and the receipt options open. True when recorded; the form stays open otherwise.
    QCoro::Task<bool> submit(TypeMouvementCompteClient kind, QString typed, QString note);
    bool submitting() const { return submitting_; }

signals:
    void changed();
    // Texts already translated.
    void toast(bool success, const QString& message, const QString& title);
    void waitChanged(bool shown);
    void closeForm();

private:
    void listen();
    void setBalance(qint64 balance);

    CashDevice device_;
    CompteClientService service_;
    Boutique shop_;
    Customer client_;
    std::function<void(const Customer&)> onUpdated_;
    ShowReceipt showReceipt_;
    QueryListModel* list_ = nullptr;
    MouvementFilterProxy* shown_ = nullptr;
    FirstRowsProxy* recent_ = nullptr;
    QString search_;
    MouvementFilter filter_ = MouvementFilter::all;
    bool refreshing_ = false;
    bool loading_ = true;
    bool submitting_ = false;
};
