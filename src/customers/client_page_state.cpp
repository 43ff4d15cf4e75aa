/*
 * Holds what the customer list page shows and does, without its widgets: search, filter, view,
 * credit sums, statistics, reminder count and changes to customers. The constructor picks one of
 * two sources for the state's whole life: a live paged query, or a currency-change archive read
 * whole and filtered in memory. Most changes end in renewRefreshKey, which makes a new key,
 * empties the credit cache, refills the list and restarts the figures. Credit and figure reads
 * carry the key they began under, and an answer for an older key is dropped.
 */
#include "customers/client_page_state.h"

#include "cash/currency_archive_keys.h"
#include "clock/clock.h"
#include "customers/client_compte_args.h"
#include "customers/client_page_rules.h"
#include "customers/credit_reminders.h"
#include "customers/credit_reminders_state.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "foundation/view_mode_store.h"
#include "orders/client_keys.h"
#include "platform/key_value_store.h"
#include "session/session_user_source.h"
#include "shell/shell_routes.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <utility>

namespace {
Q_LOGGING_CATEGORY(lcClientPage, "dorvik.customers.page")

namespace Rules = ClientPageRules;

QString newKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QVariant formatRow(const docdb::DocumentSnapshot& doc, int role) {
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return doc.data().value(ClientKeys::nom).toString();
    return {};
}

// Only the application's own errors carry a translation key; any other exception is shown as the
// unknown error.
QString messageOf(const std::exception& e) {
    if (const auto* err = dynamic_cast<const dorvik::Error*>(&e)) return AppTranslations::tr(err->translationKey());
    return AppTranslations::tr(dorvik::kUnknownErrorKey);
}
}  // namespace

// Without an archive id the constructor it delegates to takes the live branch.
ClientPageState::ClientPageState(Boutique shop, bool showDrawer, Navigator& nav, ClientPageSources sources, QObject* parent)
    : ClientPageState(ClientPageArgs{std::move(shop), showDrawer, std::nullopt, std::nullopt}, nav, std::move(sources), parent) {}

ClientPageState::ClientPageState(ClientPageArgs args, Navigator& nav, ClientPageSources sources, QObject* parent)
    : QObject(parent),
      shop_(std::move(args.boutique)),
      showDrawer_(args.withDrawer),
      nav_(nav),
      store_(sources.store),
      session_(sources.session),
      directory_(sources.session, sources.db, sources.guard),
      refreshKey_(newKey()),
      clientFilter_(Rules::Filter::all),
      tableView_(ViewModeStore::isTable(store_, LocalKeys::viewTypeClient, true)),
      clock_(sources.clock),
      saleWrite_(sources.saleWrite) {
    // Only one of list_ and archiveList_ is ever made. Other methods test list_ to tell the modes
    // apart, so the live branch must return before the archive's set-up.
    if (!args.archiveMode()) {
        list_ = std::make_unique<QueryListModel>(directory_.paginate(shop_, searchText_), formatRow, Rules::kPageSize);
        list_->setLocalTest(localTest());
        // The figures wait for the list's first page, then give the screen a turn to paint it:
        // at a large shop they cost more than the page.
        const auto firstPageIn = [this](bool ready) {
            // The exchange clears the wait as it reads it: the first finished page starts the
            // figures, and later snapshots of the same list find nothing waiting.
            if (!ready || !std::exchange(statsWaiting_, false)) return;
            // The key is copied now and compared a turn later. If a search or filter renewed it
            // meanwhile, that renewal has arranged its own figures and this start is dropped.
            QTimer::singleShot(0, this, [this, key = refreshKey_] {
                if (key == refreshKey_) startStatistiques();
            });
        };
        // A snapshot that comes while the list is still fetching does not count as the first page.
        connect(list_.get(), &QueryListModel::snapshotApplied, this, [this, firstPageIn] { firstPageIn(!list_->fetching()); });
        // A failed page releases the figures too; otherwise they would stay loading behind a list
        // that never came.
        connect(list_.get(), &QueryListModel::failed, this, [firstPageIn] { firstPageIn(true); });
        // Called after the two connections, because the wait it may set is ended only through
        // them.
        loadStatistiques();
        listenReminders();
        return;
    }
    archiveId_ = *args.archiveId;
    // Every money text of the page, for its whole life, in the archive's currency.
    if (args.archiveDevise) shop_ = CurrencyArchiveSupport::boutiqueWithDevise(shop_, *args.archiveDevise);
    namespace A = CurrencyArchiveKeys;
    // Rows given by the caller take precedence; otherwise they are read from the database.
    archiveClientRows_ = sources.archiveClientRows ? sources.archiveClientRows
                                                    : CurrencyArchiveSupport::rowsOf(sources.db, sources.guard, A::clientsCredit);
    archiveCreditRows_ = sources.archiveCreditRows ? sources.archiveCreditRows
                                                    : CurrencyArchiveSupport::rowsOf(sources.db, sources.guard, A::ventesCredit);
    // Made before the read starts, since loadArchive ends in renewRefreshKey, which fills this
    // list.
    archiveList_ = std::make_unique<RecordListModel<Customer>>([](const Customer& c) { return c.nom; });
    archiveLoading_ = true;
    // The strip counts the still-empty lists until they come.
    loadStatistiques();
    runInBackground(loadArchive(), logBackgroundFailure(QStringLiteral("customer archive")));
}

// The listener is removed by hand when the state goes; its callbacks also test a QPointer before
// they touch the state.
ClientPageState::~ClientPageState() { reminders_.remove(); }

void ClientPageState::setSearchText(const QString& text) {
    // searchText_ is optional, so an empty text differs from an unset one and still renews.
    if (searchText_ == text) return;
    searchText_ = text;
    renewRefreshKey();
}

// The order matters. The key and the cache come first, because testing the list's rows calls
// creditOf, which reads both: a read started under the old key would be dropped on arrival. The
// figures come after the list, whose loading state decides whether they wait. The signal is last,
// so listeners find the new key in place.
void ClientPageState::renewRefreshKey() {
    refreshKey_ = newKey();
    credits_.clear();
    if (list_) {
        list_->setQuery(directory_.paginate(shop_, searchText_));
        list_->setLocalTest(localTest());
    } else {
        showArchiveClients();
    }
    loadStatistiques();
    emit refreshed();
}

void ClientPageState::setClientFilter(const QString& filter) {
    // An unknown value is ignored and the current filter stays; choosing the current one again
    // renews the page all the same.
    if (!Rules::filters().contains(filter)) return;
    clientFilter_ = filter;
    renewRefreshKey();
    emit filterChanged();
}

bool ClientPageState::hasActiveClientFilter() const { return clientFilter_ != Rules::Filter::all; }

void ClientPageState::layoutFor(bool mobile) {
    if (!mobile || !tableView_) return;
    // The stored choice stays; the page keeps its cards until the switch is used.
    tableView_ = false;
    // The installed test holds a copy of the old view flag, which matters while a credit is still
    // unknown. The data are the same, so no new key is needed.
    if (list_) list_->setLocalTest(localTest());
    emit viewChanged();
}

// Flips the view now shown, not the stored one: after layoutFor has forced the cards, the first
// use of the switch brings the table back and stores that.
void ClientPageState::toggleView() {
    tableView_ = !tableView_;
    ViewModeStore::write(store_, LocalKeys::viewTypeClient, tableView_);
    renewRefreshKey();
    emit viewChanged();
}

std::optional<Customer> ClientPageState::customerAt(int row) const {
    if (!list_) return archiveList_->at(row);
    if (row < 0 || row >= list_->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = list_->document(row);
    // A document that cannot be read gives no customer and a warning, so callers must handle an
    // empty result even for a row in range.
    try {
        return Customer::fromDocument(doc.id(), doc.data());
    } catch (const std::exception& e) {
        qCWarning(lcClientPage) << "unreadable customer" << doc.id() << e.what();
        return std::nullopt;
    }
}

// The cache has three states: no entry means never asked, an empty entry means asked without an
// answer yet, and a value is the sum. A live call therefore may return nothing now and announce
// the sum later through creditsChanged, while an archive call computes it at once from the orders
// in memory.
std::optional<CustomerCreditInfo> ClientPageState::creditOf(const QString& clientId) {
    const auto at = credits_.constFind(clientId);
    if (at != credits_.constEnd()) return *at;
    if (isArchiveMode()) {
        const CustomerCreditInfo info = CurrencyArchiveSupport::creditInfoForClient(clientId, archiveCommandes_);
        credits_.insert(clientId, info);
        return info;
    }
    // Entered before the read starts, so that testing the rows again does not start a second read,
    // and an answer that comes at once is not overwritten. After a failed read the empty entry
    // stays until the next key.
    credits_.insert(clientId, std::nullopt);
    QPointer<ClientPageState> self(this);
    const QString key = refreshKey_;
    // The lambda captures nothing and takes all it needs as parameters: those are copied into the
    // coroutine's frame, whereas captures would die with the temporary lambda at the first
    // suspension.
    runInBackground(
        [](QPointer<ClientPageState> self, CustomerDirectory dir, QString shopId, QString key, QString id) -> QCoro::Task<void> {
            const CustomerCreditInfo info = co_await CustomerCredit::read(dir.database(), dir.guard(), shopId, id);
            if (self) self->creditArrived(key, id, info);
        }(self, directory_, shop_.id, key, clientId),
        logBackgroundFailure(QStringLiteral("customer credit summary")));
    return std::nullopt;
}

void ClientPageState::creditArrived(const QString& key, const QString& clientId, CustomerCreditInfo info) {
    // An answer for the list of an earlier key is not this list's.
    if (key != refreshKey_) return;
    credits_.insert(clientId, info);
    emit creditsChanged();
    // Answers come one customer at a time: the rows are tested again once per turn of the loop.
    if (retestQueued_) return;
    // Ten answers arriving in one turn cause one retest instead of ten.
    retestQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the retest, so an answer that arrives during it can queue another.
        retestQueued_ = false;
        // list_ is set here: only live mode starts the reads that lead to this method.
        list_->retest();
    });
}

// The filter, the accounts setting and the view are copied into the test, so a change to one of
// them takes effect only when a new test is installed.
QueryListModel::LocalTest ClientPageState::localTest() {
    const QString filter = clientFilter_;
    const bool comptes = comptesOn();
    const bool table = tableView_;
    // The model, which holds the test, dies with this state.
    ClientPageState* self = this;
    return [self, filter, comptes, table](const docdb::DocumentSnapshot& doc) {
        std::optional<Customer> c;
        try {
            c = Customer::fromDocument(doc.id(), doc.data());
        } catch (const std::exception&) {
            return false;  // skipped, as every list of customers skips it
        }
        // Each customer held is summed once, shown or not.
        const std::optional<CustomerCreditInfo> credit = self->creditOf(c->id);
        // No sum yet: the row is judged provisionally and tested again when creditArrived queues a
        // retest.
        if (!credit) return Rules::matchesWhileLoading(filter, *c, comptes, table);
        return Rules::matches(filter, *c, credit->totalCredit, comptes);
    };
}

void ClientPageState::select(const Customer& customer) {
    selected_ = customer;
    emit selectionChanged();
}

void ClientPageState::loadStatistiques() {
    if (isArchiveMode()) {
        // Counted on the device: the list as searched and filtered, every archived credit.
        stats_ = CurrencyArchiveSupport::clientStats(filteredArchiveClients(), archiveCommandes_, comptesOn(), shop_.devise);
        statsLoading_ = false;
        emit statsChanged();
        return;
    }
    // The old cards are dropped at once, so figures of an earlier search or filter are not shown
    // beside the new list.
    stats_.reset();
    statsLoading_ = true;
    emit statsChanged();
    // Set while the list has no page yet or is fetching; the constructor's connections then start
    // the figures. With a page already in, they start right away.
    statsWaiting_ = list_ && (!list_->isLoaded() || list_->fetching());
    if (!statsWaiting_) startStatistiques();
}

void ClientPageState::startStatistiques() {
    QPointer<ClientPageState> self(this);
    const QString key = refreshKey_;
    runInBackground(
        [](QPointer<ClientPageState> self, CustomerDirectory dir, Boutique shop, std::optional<QString> search,
           QString key) -> QCoro::Task<void> {
            // Stays empty when the read fails: the page then ends with loading off and no cards,
            // which differs from still loading.
            std::optional<std::vector<StatCardItem>> cards;
            try {
                cards = ClientStatistiques::cards(co_await ClientStatistiques::load(dir, shop, search), shop);
            } catch (const std::exception& e) {
                qCWarning(lcClientPage) << "customer figures unread" << e.what();
            }
            // A newer load took its place: its answer is the one shown.
            if (!self || self->refreshKey_ != key) co_return;
            self->stats_ = std::move(cards);
            self->statsLoading_ = false;
            emit self->statsChanged();
        }(self, directory_, shop_, searchText_, key),
        logBackgroundFailure(QStringLiteral("customer figures")));
}

bool ClientPageState::mayAdd() const {
    // Without a signed-in user the answer is no. User and roles are asked on each call, so a
    // change of either counts from the next one.
    const auto u = session_.user();
    return u && u->can(UserAction::ajouterModifierClients, session_.roles());
}

bool ClientPageState::mayEdit() const { return mayAdd(); }

bool ClientPageState::mayDelete() const {
    const auto u = session_.user();
    return u && u->can(UserAction::supprimerClient, session_.roles());
}

bool ClientPageState::smsCampaignReady() const { return Rules::smsCampaignReady(shop_); }

// An empty result means the screen was opened; a text is the reason it was not.
std::optional<QString> ClientPageState::openSmsCampaign() {
    if (!smsCampaignReady()) return AppTranslations::tr(QStringLiteral("sms_campaign_needs_sender"));
    // Nothing is sent from here: the campaign screen has its own checks.
    nav_.push(ModuleRoutes::smsCampaign, ModuleArgs::forShop(shop_, showDrawer_));
    return std::nullopt;
}

QCoro::Task<void> ClientPageState::openClientCompte(Customer customer) {
    select(customer);
    QPointer<ClientPageState> self(this);
    // The arguments are a local of their own: a temporary inside the co_await is torn down
    // twice by this compiler.
    ClientCompteArgs args{shop_, customer, [self](const Customer& c) {
                              // The account page can report an update after this state is gone,
                              // hence the guarded pointer.
                              if (self) self->onCompteClientUpdated(c);
                          }};
    // Opened as pushPage opens it, but awaited until the page has left the stack.
    ScreenOpening opening;
    opening.name = ClientCompteArgs::route;
    opening.screen = typeid(ClientCompteArgs);
    opening.args = args;
    if (const auto& factory = RoutePages<ClientCompteArgs>::factory())
        opening.build = [factory, args](Navigator& nav) { return factory(args, nav); };
    QCoro::Task<void> shown = nav_.present(std::move(opening));
    co_await std::move(shown);
    // Renewed whenever the page closes, on top of the renewal each reported update has already
    // made.
    if (self) self->renewRefreshKey();
}

void ClientPageState::onCompteClientUpdated(const Customer& customer) {
    // The selection is a copy apart from the list, so it is replaced by hand; reading the list
    // again would not update it.
    selected_ = customer;
    emit selectionChanged();
    renewRefreshKey();
}

// Drops the old listener, timer and documents before setting up new ones, so it can be called
// again at any time; the midnight timer does so for each new day.
void ClientPageState::listenReminders() {
    reminders_.remove();
    midnight_.reset();
    reminderDocs_.clear();
    if (isArchiveMode()) {
        reminderDay_ = QDate();
        setReminderCount(std::nullopt);
        return;
    }
    // The day and the time left in it come from one reading of the clock, so they agree even when
    // midnight passes in between.
    const QDateTime now = clock_.now();
    reminderDay_ = now.date();
    setReminderCount(std::nullopt);
    QPointer<ClientPageState> self(this);
    reminders_ = CreditReminders::query(directory_.database(), shop_.id, reminderDay_)
                     .addSnapshotListener(
                         [self](const docdb::QuerySnapshot& snap) {
                             if (!self) return;
                             // Kept so that countReminders can count again after a reminder is
                             // ignored, without another read.
                             self->reminderDocs_ = snap.docs();
                             self->countReminders();
                         },
                         [self](const docdb::Error& e) {
                             qCWarning(lcClientPage) << "reminder count unread" << e.code();
                             if (self) self->setReminderCount(std::nullopt);
                         });
    // The day's bounds are the listener's: a new day needs a new one.
    const qint64 untilMidnight = now.msecsTo(reminderDay_.addDays(1).startOfDay());
    midnight_ = clock_.singleShot(int(qMax<qint64>(1, untilMidnight)), [self] {
        if (self) self->listenReminders();
    });
}

// The query's documents are narrowed here by shows and by the reminders ignored on this device's
// store for the shop and the day.
void ClientPageState::countReminders() {
    const QSet<QString> hidden = CreditReminders::ignoredOn(store_, shop_.id, clock_.now().date());
    int n = 0;
    for (const docdb::DocumentSnapshot& d : reminderDocs_)
        if (CreditReminders::shows(d.data()) && !hidden.contains(d.id())) ++n;
    setReminderCount(n);
}

CreditRemindersState* ClientPageState::makeReminders(QObject* parent) {
    auto* s = new CreditRemindersState(shop_, isArchiveMode(),
                                       CreditRemindersState::Sources{directory_.database(), store_, clock_, session_}, parent);
    // Ignoring a reminder leaves the documents as they are, so the badge has to be recounted by
    // hand. The connection ends with either object.
    connect(s, &CreditRemindersState::ignored, this, [this] { countReminders(); });
    return s;
}

QCoro::Task<ManualCreditOrder::Outcome> ClientPageState::createCreditOrder(Customer customer, QString typed) {
    // Refused before anything is written: an archive page takes no new order.
    if (isArchiveMode())
        co_return ManualCreditOrder::Outcome{false, AppTranslations::tr(QStringLiteral("action_not_permitted")),
                                             AppTranslations::tr(QStringLiteral("error")), {}};
    // The page may close during the write. The outcome still reaches the caller; only the renewal
    // is skipped.
    QPointer<ClientPageState> self(this);
    const std::shared_ptr<const SaleWrite> writer = saleWrite_;  // kept while the order is written
    const ManualCreditOrder order(*writer);
    const ManualCreditOrder::Outcome out = co_await order.create(shop_, std::move(customer), std::move(typed));
    // The customers' credit and the open detail are read again.
    if (out.ok && self) self->renewRefreshKey();
    co_return out;
}

void ClientPageState::setReminderCount(std::optional<int> count) {
    reminderCount_ = count;
    emit reminderChanged();
}

QString ClientPageState::reminderBadge() const {
    if (isArchiveMode()) return {};
    // No badge until a count is known, nor after a failed read; a known count of 0 gives none
    // either.
    return reminderCount_ ? Rules::reminderBadge(*reminderCount_) : QString();
}

QCoro::Task<ClientPageState::Outcome> ClientPageState::save(std::optional<Customer> editing, docdb::Map values) {
    docdb::Map fields;
    // Only these three fields are passed on, whatever else the map holds. A key absent from the
    // map is left out, not sent empty.
    for (const QString& k : {ClientKeys::nom, ClientKeys::telephone, ClientKeys::adresse})
        if (values.contains(k)) fields.insert(k, values.value(k));
    QPointer<ClientPageState> self(this);
    Outcome out;
    try {
        if (editing) {
            // Only the edit is awaited; a refusal of either path arrives as an exception and
            // becomes the message below.
            co_await Customer::update(session_, directory_.database(), saleWrite_->guard(), *editing, fields);
            out.message = AppTranslations::tr(QStringLiteral("client_updated_successfully"));
        } else {
            directory_.create(shop_, fields);
            out.message = AppTranslations::tr(QStringLiteral("client_added_successfully"));
        }
        out.ok = true;
        out.title = AppTranslations::tr(QStringLiteral("operation_successful"));
    } catch (const std::exception& e) {
        qCWarning(lcClientPage) << "customer save refused" << e.what();
        out.message = messageOf(e);
        out.title = AppTranslations::tr(QStringLiteral("error"));
        // A refused save returns before the renewal, so the list and its key stay as they were.
        co_return out;
    }
    if (self) self->renewRefreshKey();
    co_return out;
}

// On failure the selection and the list are left untouched and the outcome carries the reason.
ClientPageState::Outcome ClientPageState::deleteClient(const Customer& customer, bool withDialog) {
    Outcome out;
    try {
        directory_.remove(customer);
    } catch (const std::exception& e) {
        out.message = messageOf(e);
        out.title = AppTranslations::tr(QStringLiteral("error"));
        return out;
    }
    out.ok = true;
    if (withDialog) {
        out.message = QStringLiteral("Client supprimé avec succès");
        out.title = QStringLiteral("Succès");
    } else {
        out.message = AppTranslations::tr(QStringLiteral("client_deleted_successfully"));
        out.title = AppTranslations::tr(QStringLiteral("success"));
    }
    // Cleared before the key is renewed, so whoever reloads on refreshed does not find the deleted
    // customer still selected.
    selected_.reset();
    emit selectionChanged();
    renewRefreshKey();
    return out;
}

namespace {
// One of the archive's two reads; a failure is kept to be told, not thrown past the other.
template <class Record>
QCoro::Task<std::optional<std::vector<Record>>> orNone(QCoro::Task<std::vector<Record>> reading, const char* what) {
    // The read's exception surfaces at the co_await, so the try has to enclose it. An empty
    // optional means failure; an empty vector is a successful read that found nothing.
    try {
        std::vector<Record> out = co_await reading;
        co_return out;
    } catch (const std::exception& e) {
        qCWarning(lcClientPage) << "archive unread:" << what << e.what();
        co_return std::nullopt;
    }
}
}  // namespace

QCoro::Task<void> ClientPageState::loadArchive() {
    QPointer<ClientPageState> self(this);
    // Both reads run together; the page waits for the two.
    QCoro::Task<std::optional<std::vector<Customer>>> clients =
        orNone(CurrencyArchiveSupport::loadClients(archiveClientRows_, archiveId_), "clients");
    QCoro::Task<std::optional<std::vector<Commande>>> orders =
        orNone(CurrencyArchiveSupport::loadCommandes(archiveCreditRows_, archiveId_, clock_), "orders");
    std::optional<std::vector<Customer>> c = co_await clients;
    std::optional<std::vector<Commande>> o = co_await orders;
    // The state may have gone during either wait; no member may be touched before this test.
    if (!self) co_return;
    // Both or neither: credits are summed from the orders for each customer, so one list without
    // the other would show wrong sums. On failure the lists already held stay.
    if (c && o) {
        archiveClients_ = std::move(*c);
        archiveCommandes_ = std::move(*o);
        archiveError_.clear();
    } else {
        // Said, with a retry, rather than a spinner for ever.
        archiveError_ = AppTranslations::tr(QStringLiteral("currency_archive_load_error"));
    }
    archiveLoading_ = false;
    // Done after a failure too: the list and the strip are rebuilt from whatever is held.
    // loadArchive lowers the loading flag first, so listeners see the read as over.
    renewRefreshKey();
    emit archiveChanged();
}

void ClientPageState::retryArchive() {
    // A read under way blocks another, so two loads never compete to fill the same lists.
    if (!isArchiveMode() || archiveLoading_) return;
    archiveLoading_ = true;
    archiveError_.clear();
    emit archiveChanged();
    runInBackground(loadArchive(), logBackgroundFailure(QStringLiteral("customer archive")));
}

// Replaces the paid order in memory, matched by id. The list and the strip are not rebuilt here;
// they follow at the next renewRefreshKey.
void ClientPageState::archiveOrderPaid(const Commande& order) {
    for (Commande& c : archiveCommandes_)
        if (c.id == order.id) c = order;
    // The cached sums were computed from the order as it was before the payment.
    credits_.clear();
}

std::vector<Customer> ClientPageState::filteredArchiveClients() const {
    const QString search = searchText_.value_or(QString());
    // A text of spaces alone is no search. Otherwise the text is matched as typed, ignoring case,
    // within the name or the phone number.
    const bool searching = !search.trimmed().isEmpty();
    const QString needle = search.toLower();
    std::vector<Customer> out;
    for (const Customer& c : archiveClients_) {
        if (searching && !c.nom.toLower().contains(needle) && !c.telephone.value_or(QString()).toLower().contains(needle)) continue;
        bool keep = true;
        if (clientFilter_ == Rules::Filter::solde) keep = c.soldeCompte != 0;
        else if (clientFilter_ == Rules::Filter::bon) keep = c.carteReduction > 0;
        // Those who owe: a customer who only owes is archived for its credit alone.
        else if (clientFilter_ == Rules::Filter::credit)
            keep = CurrencyArchiveSupport::creditInfoForClient(c.id, archiveCommandes_).totalCredit > 0;
        if (keep) out.push_back(c);
    }
    return out;
}

// The customers kept by the filter go through the page's shared rules as well, so the list can be
// shorter than what the strip was given: with accounts off, the balance filter lists nobody.
void ClientPageState::showArchiveClients() {
    std::vector<Customer> shown;
    for (const Customer& c : filteredArchiveClients()) {
        // In archive mode creditOf answers at once and caches the sum, so each customer is judged
        // on its real total.
        const std::optional<CustomerCreditInfo> credit = creditOf(c.id);
        if (Rules::matches(clientFilter_, c, credit ? credit->totalCredit : 0, comptesOn())) shown.push_back(c);
    }
    archiveList_->setRecords(std::move(shown));
}
