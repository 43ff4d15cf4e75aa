#pragma once

#include "cash/currency_archive_support.h"
#include "customers/client_page_args.h"
#include "customers/client_statistiques.h"
#include "customers/customer_credit.h"
#include "customers/customer_directory.h"
#include "customers/manual_credit_order.h"
#include "foundation/query_list_model.h"
#include "foundation/record_list_model.h"
#include "orders/customer.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class CreditRemindersState;
class Navigator;
class SessionUserSource;
namespace platform {
class Clock;
class KeyValueStore;
class Timer;
}  // namespace platform

// What the customer list is given by the wiring.
struct ClientPageSources {
    docdb::Database db;
    platform::KeyValueStore& store;
    const SessionUserSource& session;
    platform::Clock& clock;
    WriteGuardService& guard;
    // The sale core's writer, for the debts recorded as unpaid orders.
    std::shared_ptr<const SaleWrite> saleWrite;
    // How a currency archive's customer rows ("clients_credit") and credit-order rows
    // ("ventes_credit") are read; none reads them from db.
    CurrencyArchiveSupport::RowsLoader archiveClientRows = {};
    CurrencyArchiveSupport::RowsLoader archiveCreditRows = {};
};

// The customer list page without its widgets: the search, the filter, the view, one live paged
// list of the shop's customers with each shown customer's credit summary, the four figures,
// the selection, and the adds, edits and deletes with their rights. Everything restarts from
// scratch when the refresh key is renewed, and only then. On a currency-change archive it shows
// the archive's customers and credit instead, read once, in the archive's currency.
class ClientPageState : public QObject {
    Q_OBJECT
public:
    ClientPageState(Boutique shop, bool showDrawer, Navigator& nav, ClientPageSources sources, QObject* parent = nullptr);
    ClientPageState(ClientPageArgs args, Navigator& nav, ClientPageSources sources, QObject* parent = nullptr);
    ~ClientPageState() override;

    // The page's shop: on an archive given its currency, the copy in that currency.
    const Boutique& shop() const { return shop_; }
    bool showDrawer() const { return showDrawer_; }
    bool comptesOn() const { return shop_.compteClient; }
    const CustomerDirectory& directory() const { return directory_; }
    platform::Clock& clock() const { return clock_; }

    // Search and refresh key.
    const std::optional<QString>& searchText() const { return searchText_; }
    // The text as typed: no trimming, no delay.
    void setSearchText(const QString& text);
    const QString& refreshKey() const { return refreshKey_; }
    // The list starts again from its first page, the summaries and the figures are read again.
    void renewRefreshKey();

    // Filter.
    const QString& clientFilter() const { return clientFilter_; }
    void setClientFilter(const QString& filter);
    bool hasActiveClientFilter() const;

    // View: the stored choice on wide screens; the cards once laid out at a phone size, until the
    // switch is used.
    bool isTableView() const { return tableView_; }
    void layoutFor(bool mobile);
    void toggleView();

    // The list and its customers: the live list, none on an archive.
    QueryListModel* list() const { return list_.get(); }
    std::optional<Customer> customerAt(int row) const;
    // Asked of the table rows and the cards; none while it loads. The first ask starts the one
    // read of this refresh key.
    std::optional<CustomerCreditInfo> creditOf(const QString& clientId);

    // Selection.
    const std::optional<Customer>& selectedClient() const { return selected_; }
    void select(const Customer& customer);

    // The strip's figures; none while they load (or when they failed).
    const std::optional<std::vector<StatCardItem>>& stats() const { return stats_; }
    bool statsLoading() const { return statsLoading_; }

    // Rights, read at each ask from the session user.
    bool mayAdd() const;
    bool mayEdit() const;
    bool mayDelete() const;
    // The import creates customers.
    bool mayImport() const { return mayAdd(); }
    bool smsCampaignReady() const;
    // Opens the campaign; without the shop's SMS sender, opens nothing and answers what is
    // needed (translated).
    std::optional<QString> openSmsCampaign();

    // The account page of a customer, who becomes the selection; the list restarts once the
    // page has closed.
    QCoro::Task<void> openClientCompte(Customer customer);
    void onCompteClientUpdated(const Customer& customer);

    // The archive: read once when the page opens, both its lists together. Searched and
    // filtered here without any query; its customers' edits and deletions act on the live
    // records, which the loaded lists do not follow.
    bool isArchiveMode() const { return !archiveId_.isEmpty(); }
    const QString& archiveId() const { return archiveId_; }
    bool archiveLoading() const { return archiveLoading_; }
    // The failed read's text ("currency_archive_load_error"); empty otherwise.
    const QString& archiveError() const { return archiveError_; }
    void retryArchive();
    const std::vector<Customer>& archiveClients() const { return archiveClients_; }
    const std::vector<Commande>& archiveCommandes() const { return archiveCommandes_; }
    // An archived order once paid on the archive: the page's copy takes its new figures.
    void archiveOrderPaid(const Commande& order);
    // The archive's customers after the search and the filter's first test; the rows then
    // shown also pass the live list's test with their archived credit.
    std::vector<Customer> filteredArchiveClients() const;
    RecordListModel<Customer>* archiveList() const { return archiveList_.get(); }

    // The reminder count of the day (none until its stream has delivered, and on an archive)
    // and its badge. One listener per local day, renewed at midnight; the count leaves out what
    // the reminders sheet does not show.
    void setReminderCount(std::optional<int> count);
    QString reminderBadge() const;
    const QDate& reminderDay() const { return reminderDay_; }
    // The reminders sheet's state, its hidden cards counted off the badge at once.
    CreditRemindersState* makeReminders(QObject* parent);

    // The debt of a customer recorded as an unpaid order; the list and its figures restart
    // after it. typed is the money field's text. Not on an archive, whose shop is in the old
    // currency.
    bool mayRecordDebt() const { return mayAdd() && !isArchiveMode(); }
    QCoro::Task<ManualCreditOrder::Outcome> createCreditOrder(Customer customer, QString typed);

    // Adds (editing none) or edits with the form's "nom", "telephone" and "adresse".
    struct Outcome {
        bool ok = false;
        QString message;
        QString title;
    };
    QCoro::Task<Outcome> save(std::optional<Customer> editing, docdb::Map values);
    // Deletes the customer's document. The table row's deletion (withDialog) tells it in a fixed
    // French text, the card's in the screen's language.
    Outcome deleteClient(const Customer& customer, bool withDialog);

signals:
    void refreshed();
    void viewChanged();
    void filterChanged();
    void selectionChanged();
    void statsChanged();
    void creditsChanged();
    void reminderChanged();
    void archiveChanged();

private:
    // Asks each customer's summary as it tests it: the filter waits on them.
    QueryListModel::LocalTest localTest();
    void creditArrived(const QString& key, const QString& clientId, CustomerCreditInfo info);
    // Empties the strip; its figures are read once the list's first page is in.
    void loadStatistiques();
    void startStatistiques();
    QCoro::Task<void> loadArchive();
    void showArchiveClients();
    void listenReminders();
    void countReminders();

    Boutique shop_;
    bool showDrawer_;
    Navigator& nav_;
    platform::KeyValueStore& store_;
    const SessionUserSource& session_;
    CustomerDirectory directory_;
    std::optional<QString> searchText_;
    QString refreshKey_;
    QString clientFilter_;
    bool tableView_ = true;
    std::unique_ptr<QueryListModel> list_;
    // The summaries of this refresh key: present with none while read.
    QHash<QString, std::optional<CustomerCreditInfo>> credits_;
    bool retestQueued_ = false;
    std::optional<Customer> selected_;
    std::optional<std::vector<StatCardItem>> stats_;
    bool statsLoading_ = false;
    bool statsWaiting_ = false;  // for the list's first page
    std::optional<int> reminderCount_;
    platform::Clock& clock_;
    std::shared_ptr<const SaleWrite> saleWrite_;
    QString archiveId_;
    CurrencyArchiveSupport::RowsLoader archiveClientRows_;
    CurrencyArchiveSupport::RowsLoader archiveCreditRows_;
    bool archiveLoading_ = false;
    QString archiveError_;
    std::vector<Customer> archiveClients_;
    std::vector<Commande> archiveCommandes_;
    std::unique_ptr<RecordListModel<Customer>> archiveList_;
    QDate reminderDay_;
    docdb::ListenerRegistration reminders_;
    std::vector<docdb::DocumentSnapshot> reminderDocs_;
    std::unique_ptr<platform::Timer> midnight_;
};
