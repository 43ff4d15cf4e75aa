#include "customers/client_page_state.h"

#include "customers/client_compte_args.h"
#include "customers/client_page_rules.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "orders/client_keys.h"
#include "platform/key_value_store.h"
#include "session/session_user_source.h"
#include "shell/shell_routes.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QUuid>

namespace {
Q_LOGGING_CATEGORY(lcClientPage, "dorvik.customers.page")

namespace Rules = ClientPageRules;

QString newKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QVariant formatRow(const docdb::DocumentSnapshot& doc, int role) {
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return doc.data().value(ClientKeys::nom).toString();
    return {};
}

QString messageOf(const std::exception& e) {
    if (const auto* err = dynamic_cast<const dorvik::Error*>(&e)) return AppTranslations::tr(err->translationKey());
    return AppTranslations::tr(dorvik::kUnknownErrorKey);
}
}  // namespace

ClientPageState::ClientPageState(Boutique shop, bool showDrawer, Navigator& nav, ClientPageSources sources, QObject* parent)
    : QObject(parent),
      shop_(std::move(shop)),
      showDrawer_(showDrawer),
      nav_(nav),
      store_(sources.store),
      session_(sources.session),
      directory_(sources.db),
      refreshKey_(newKey()),
      clientFilter_(Rules::Filter::all),
      tableView_(Rules::tableViewFrom(store_.read(LocalKeys::viewTypeClient))) {
    list_ = std::make_unique<QueryListModel>(directory_.paginate(shop_, searchText_), formatRow, Rules::kPageSize);
    list_->setLocalTest(localTest());
    loadStatistiques();
}

ClientPageState::~ClientPageState() = default;

void ClientPageState::setSearchText(const QString& text) {
    if (searchText_ == text) return;
    searchText_ = text;
    renewRefreshKey();
}

void ClientPageState::renewRefreshKey() {
    refreshKey_ = newKey();
    credits_.clear();
    list_->setQuery(directory_.paginate(shop_, searchText_));
    list_->setLocalTest(localTest());
    loadStatistiques();
    emit refreshed();
}

void ClientPageState::setClientFilter(const QString& filter) {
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
    list_->setLocalTest(localTest());
    emit viewChanged();
}

void ClientPageState::toggleView() {
    tableView_ = !tableView_;
    store_.write(LocalKeys::viewTypeClient, tableView_ ? QStringLiteral("table") : QStringLiteral("grid"));
    renewRefreshKey();
    emit viewChanged();
}

std::optional<Customer> ClientPageState::customerAt(int row) const {
    if (row < 0 || row >= list_->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = list_->document(row);
    try {
        return Customer::fromDocument(doc.id(), doc.data());
    } catch (const std::exception& e) {
        qCWarning(lcClientPage) << "unreadable customer" << doc.id() << e.what();
        return std::nullopt;
    }
}

std::optional<CustomerCreditInfo> ClientPageState::creditOf(const QString& clientId) {
    const auto at = credits_.constFind(clientId);
    if (at != credits_.constEnd()) return *at;
    credits_.insert(clientId, std::nullopt);
    QPointer<ClientPageState> self(this);
    const QString key = refreshKey_;
    runInBackground(
        [](QPointer<ClientPageState> self, docdb::Database db, QString shopId, QString key, QString id) -> QCoro::Task<void> {
            const CustomerCreditInfo info = co_await CustomerCredit::read(std::move(db), shopId, id);
            if (self) self->creditArrived(key, id, info);
        }(self, directory_.database(), shop_.id, key, clientId),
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
    retestQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        retestQueued_ = false;
        list_->retest();
    });
}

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
        if (!credit) return Rules::matchesWhileLoading(filter, *c, comptes, table);
        return Rules::matches(filter, *c, credit->totalCredit, comptes);
    };
}

void ClientPageState::select(const Customer& customer) {
    selected_ = customer;
    emit selectionChanged();
}

void ClientPageState::loadStatistiques() {
    stats_.reset();
    statsLoading_ = true;
    emit statsChanged();
    QPointer<ClientPageState> self(this);
    const QString key = refreshKey_;
    runInBackground(
        [](QPointer<ClientPageState> self, CustomerDirectory dir, Boutique shop, std::optional<QString> search,
           QString key) -> QCoro::Task<void> {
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
    const auto u = session_.user();
    return u && u->can(UserAction::ajouterModifierClients);
}

bool ClientPageState::mayEdit() const { return mayAdd(); }

bool ClientPageState::mayDelete() const {
    const auto u = session_.user();
    return u && u->can(UserAction::supprimerClient);
}

bool ClientPageState::offersSmsCampaign() const { return Rules::offersSmsCampaign(shop_); }

void ClientPageState::openSmsCampaign() {
    // Nothing is sent from here: the campaign screen has its own checks.
    nav_.push(ModuleRoutes::smsCampaign, ModuleArgs::forShop(shop_, showDrawer_));
}

QCoro::Task<void> ClientPageState::openClientCompte(Customer customer) {
    select(customer);
    QPointer<ClientPageState> self(this);
    // The arguments are a local of their own: a temporary inside the co_await is torn down
    // twice by this compiler.
    ClientCompteArgs args{shop_, customer, [self](const Customer& c) {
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
    if (self) self->renewRefreshKey();
}

void ClientPageState::onCompteClientUpdated(const Customer& customer) {
    selected_ = customer;
    emit selectionChanged();
    renewRefreshKey();
}

void ClientPageState::setReminderCount(std::optional<int> count) {
    reminderCount_ = count;
    emit reminderChanged();
}

QString ClientPageState::reminderBadge() const {
    return reminderCount_ ? Rules::reminderBadge(*reminderCount_) : QString();
}

QCoro::Task<ClientPageState::Outcome> ClientPageState::save(std::optional<Customer> editing, docdb::Map values) {
    docdb::Map fields;
    for (const QString& k : {ClientKeys::nom, ClientKeys::telephone, ClientKeys::adresse})
        if (values.contains(k)) fields.insert(k, values.value(k));
    QPointer<ClientPageState> self(this);
    Outcome out;
    try {
        if (editing) {
            co_await Customer::update(*editing, fields);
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
        co_return out;
    }
    if (self) self->renewRefreshKey();
    co_return out;
}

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
    selected_.reset();
    emit selectionChanged();
    renewRefreshKey();
    return out;
}
