/*
 * Holds the state behind the expenses page: period, filters, pickers, list, figures and the
 * actions on an entry. The constructor settles one of two modes: a live shop, listed by a paged
 * query, or a currency archive, read whole and shown from memory. A change of period or filter
 * ends in refreshStatistics, which renews the figures, restarts the list and then emits changed.
 * The background reads are static coroutines holding a QPointer, because the page may be closed
 * while they wait.
 */
#include "expenses/depense_page_state.h"

#include "catalogue/produit_walk.h"

#include "errors/what_of.h"
#include "expenses/currency_archive_depenses.h"
#include "cash/caisse.h"
#include "expenses/depense_archive_model.h"
#include "expenses/depense_entry_state.h"
#include "expenses/depense_service.h"
#include "expenses/expenses_log.h"
#include "expenses/type_mouvement_cash_service.h"
#include "expenses/depense_keys.h"
#include "expenses/depense_rows.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "foundation/touch_input.h"
#include "roles/user_action.h"
#include "session/session_user.h"
#include "session/utilisateur_keys.h"

#include <QUuid>

namespace DK = DepenseKeys;

namespace {
const QColor kPageGreen(0xFF0B8E36);
const QColor kPageRed(0xFFF44336);
const QColor kBlueGrey(0xFF607D8B);
const QDate kFirstPickable(2023, 1, 1);

// Matches anywhere in the name and ignores case: "RI" finds "Boisson sucrière". An empty text
// would match every name, so suggestions returns before asking.
bool named(const QString& name, const QString& typed) { return name.toLower().contains(typed.toLower()); }

// The records of one read, those that cannot be read left out.
template <typename Record>
QCoro::Task<std::vector<Record>> readAll(WriteGuardService& guard, docdb::Query query) {
    // A failure of the query itself is not caught here and reaches the caller, which decides what
    // to keep; the try below covers only the parsing of one record.
    const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(guard, std::move(query));
    std::vector<Record> out;
    for (const docdb::DocumentSnapshot& doc : snap.docs()) {
        try {
            out.push_back(Record::fromJson(doc.id(), doc.data()));
        } catch (const std::exception&) {
        }
    }
    co_return out;
}
}  // namespace

// The phone flag wins over the width. Otherwise 1023 is still compact and 1024 is wide.
DepensePageState::Layout DepensePageState::layoutFor(int windowWidth, bool phone) {
    if (phone) return Layout::phone;
    return windowWidth < 1024 ? Layout::compact : Layout::wide;
}

DepensePageState::DepensePageState(DepensePageSources sources, DepensePageArgs args, QObject* parent)
    : QObject(parent),
      device_(std::move(sources.device)),
      archiveRows_(std::move(sources.archiveRows)),
      shop_(std::move(args.boutique)),
      showDrawer_(args.showDrawer),
      archiveId_(std::move(args.archiveId)),
      service_(std::make_unique<DepenseService>(device_, sources.files)),
      typeService_(std::make_unique<TypeMouvementCashService>(device_)) {
    const QDateTime now = device_.now();
    dateRange_ = {now, now};
    const std::optional<Utilisateur> user = device_.user ? device_.user() : std::nullopt;
    // The table is the default, also when nobody is signed in; only a stored grid choice turns it
    // off.
    tableView_ = !(user && user->viewTypeInventaire == UtilisateurDefaults::viewGrid);
    listKey_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Must come before the figures and the archive model are created: both are given the currency
    // from shop_, and would otherwise format old amounts in the shop's present one.
    if (archiveMode() && args.archiveDevise) shop_ = CurrencyArchiveSupport::boutiqueWithDevise(shop_, *args.archiveDevise);
    figures_ = new DepenseFigures(device_, shop_, this);
    connect(figures_, &DepenseFigures::changed, this, &DepensePageState::changed);
    if (archiveMode()) {
        archive_ = new DepenseArchiveModel(shop_.devise, this);
        runInBackground(initArchive(QPointer<DepensePageState>(this)));
        // From here on live_ is null in archive mode and archive_ is null in live mode. list,
        // depenseAt and renewListKey rely on exactly one of them being set.
        return;
    }
    live_ = new QueryListModel(listQuery(), [this](const docdb::DocumentSnapshot& doc, int role) { return format(doc, role); },
                               kPageSize, this);
    // A row's roles are asked one after another: it is read once while the rows stay as they are.
    connect(live_, &QAbstractItemModel::modelReset, this, [this] { shown_.reset(); });
    // The same document id may now carry other content, which the id test in format cannot notice.
    // Connected here, before any view can attach, the reset runs ahead of the view's own slot.
    // Inserted rows need none, as they bring another id.
    connect(live_, &QAbstractItemModel::dataChanged, this, [this] { shown_.reset(); });
    connect(live_, &QAbstractItemModel::rowsRemoved, this, [this] { shown_.reset(); });
    // The test holds its own copy of the filters, so changing filters_ has no effect on it until
    // renewListKey installs a new one.
    live_->setLocalTest([f = filters_](const docdb::DocumentSnapshot& d) { return DepenseRows::shownOnList(d, f); });
    // Hidden rows do not stop the paging: it goes on until the view is filled or the query ends.
    live_->setUnboundedBursts(true);
    runInBackground(initializeData(QPointer<DepensePageState>(this)));
    // The expenses total is asked for separately from initializeData, so it does not wait for the
    // users and types to be read.
    figures_->loadExpenses(dateRange_, filters_);
}

DepensePageState::~DepensePageState() = default;

QString DepensePageState::titleKey(bool compact) const {
    if (archiveMode()) return QStringLiteral("currency_archive_expenses_title");
    return compact ? QStringLiteral("expenses") : QStringLiteral("expense_management");
}

QCoro::Task<void> DepensePageState::initializeData(QPointer<DepensePageState> self) {
    if (!self) co_return;
    const QString shopId = self->shop_.id;
    const docdb::Database db = self->device_.db;
    WriteGuardService& guard = self->device_.guard;
    // Started before the first wait, so the balance is read alongside the users and not after
    // them.
    self->figures_->loadCash(self->dateRange_);
    try {
        auto users = co_await readAll<Utilisateur>(
            guard, db.collection(UtilisateurKeys::collection).whereEqualTo(UtilisateurKeys::boutiqueId, shopId));
        // An empty answer is treated like a failed read: users_ keeps what it had.
        if (self && !users.empty()) self->users_ = std::move(users);
    } catch (...) {
        qCWarning(lcExpenses) << "the shop's users not read, the cashier filter keeps its list:" << dorvik::whatOf(std::current_exception());
    }
    if (!self) co_return;
    // Awaited before loading_ falls, so the types card has its count when the page first shows as
    // loaded. A failure is swallowed in readTypes and does not hold the page back.
    co_await readTypes(self);
    if (!self) co_return;
    self->loading_ = false;
    emit self->loadingChanged();
    emit self->changed();
    // The categories and the catalogue grow with the shop: they are read after the list's
    // first page, and only their pickers and the reports wait for them.
    if (!self->live_ || self->live_->isLoaded())
        runInBackground(loadPickers(self));
    else
        QObject::connect(self->live_, &QueryListModel::snapshotApplied, self.data(),
                         [self] { runInBackground(loadPickers(self)); }, Qt::SingleShotConnection);
}

// The two reads run one after the other. Neither needs a test of self here, since both begin with
// one.
QCoro::Task<void> DepensePageState::loadPickers(QPointer<DepensePageState> self) {
    // Not in the turn that applied the first page: that page is painted first.
    co_await NextTurn{};
    co_await loadCategories(self);
    co_await loadProduits(self);
}

QCoro::Task<void> DepensePageState::loadCategories(QPointer<DepensePageState> self) {
    // These two flags allow one read per page. A second caller returns immediately without the
    // data, which is why printReport watches the flags afterwards.
    if (!self || self->categoriesLoaded_ || self->categoriesLoading_) co_return;
    self->categoriesLoading_ = true;
    try {
        auto categories = co_await readAll<Categorie>(self->device_.guard, Categorie::get(self->device_.db, self->shop_.id));
        if (self) self->categories_ = std::move(categories);
    } catch (...) {
        qCWarning(lcExpenses) << "the shop's categories not read:" << dorvik::whatOf(std::current_exception());
    }
    if (!self) co_return;
    // A failed read leaves the picker empty; it is not tried again on this visit.
    self->categoriesLoading_ = false;
    self->categoriesLoaded_ = true;
    emit self->changed();
}

QCoro::Task<void> DepensePageState::loadProduits(QPointer<DepensePageState> self) {
    if (!self || self->produitsLoaded_ || self->produitsLoading_) co_return;
    self->produitsLoading_ = true;
    // Pages gather in this local list and reach produits_ only when the walk has finished. A
    // failure halfway therefore never leaves a partial catalogue in the picker or in a report.
    std::vector<Produit> read;
    try {
        const auto keep = [&read](const std::vector<Produit>& page) { read.insert(read.end(), page.begin(), page.end()); };
        // Named first: g++ 12 destroys the temporaries of a co_await's expression twice.
        QCoro::Task<bool> walking = ProduitWalk::walk(self->device_.guard, Produit::getByBoutique(self->device_.db, self->shop_.id),
                                                      keep, [self] { return !self; }, kCataloguePage);
        if (!co_await walking) co_return;
    } catch (...) {
        qCWarning(lcExpenses) << "the shop's products not read:" << dorvik::whatOf(std::current_exception());
        // produitsLoaded_ stays false, so unlike the categories the catalogue can be read again,
        // for instance by the next profitability report.
        if (self) self->produitsLoading_ = false;
        co_return;
    }
    self->produits_ = std::move(read);
    self->produitsLoaded_ = true;
    self->produitsLoading_ = false;
    emit self->changed();
}

// Emits nothing itself: initializeData announces the types together with the end of loading, and
// reloadTypes on its own. When the read fails the former types stay.
QCoro::Task<void> DepensePageState::readTypes(QPointer<DepensePageState> self) {
    if (!self) co_return;
    try {
        auto types = co_await readAll<TypeMouvementCash>(self->device_.guard, TypeMouvementCash::get(self->device_.db, self->shop_.id));
        if (self) self->types_ = std::move(types);
    } catch (...) {
        qCWarning(lcExpenses) << "the shop's expense types not read:" << dorvik::whatOf(std::current_exception());
    }
}

QCoro::Task<void> DepensePageState::reloadTypes(QPointer<DepensePageState> self) {
    co_await readTypes(self);
    if (self) emit self->changed();
}

QCoro::Task<void> DepensePageState::initArchive(QPointer<DepensePageState> self) {
    if (!self) co_return;
    self->archiveLoading_ = true;
    // Cleared before the signal, so a retry shows the loading state without the previous error.
    self->archiveError_.reset();
    emit self->loadingChanged();
    std::optional<std::vector<Depense>> read;
    // Stays empty when what was thrown is not a std::exception. archiveError_ is then set to an
    // empty text, so a failure is recognised by the optional having a value, not by its wording.
    QString failure;
    try {
        read = co_await CurrencyArchiveSupport::loadDepenses(self->archiveRows_, self->archiveId_);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        qCWarning(lcExpenses) << "the archived expenses not read:" << dorvik::whatOf(std::current_exception());
    }
    if (!self) co_return;
    self->archiveLoading_ = false;
    self->loading_ = false;
    if (read) {
        // archived_ keeps the cancelled entries as well, and the report receives it whole. The
        // list's model gets only the others.
        self->archived_ = std::move(*read);
        std::vector<Depense> shown;
        for (const Depense& d : self->archived_)
            if (!d.annulee) shown.push_back(d);
        self->archive_->setRows(std::move(shown));
        self->refreshArchiveStats();
    } else {
        // Never an endless spinner: the error stays with its retry.
        self->archiveError_ = failure;
    }
    emit self->loadingChanged();
    emit self->changed();
}

void DepensePageState::retryArchive() {
    // A retry during a running load is ignored; two loads at once would each overwrite the rows
    // and the loading flags.
    if (!archiveMode() || archiveLoading_) return;
    runInBackground(initArchive(QPointer<DepensePageState>(this)));
}

QString DepensePageState::periodText() const { return Dates::formatDateRange(dateRange_.first, dateRange_.second); }

// Steps from the first day and always ends on a single day: a period of 3 to 7 March moved by 1
// becomes 4 March, from 00:00:00 to 23:59:59.
void DepensePageState::updateDateRange(int days) {
    const QDate day = dateRange_.first.date().addDays(days);
    dateRange_ = {QDateTime(day, QTime(0, 0, 0)), QDateTime(day, QTime(23, 59, 59))};
    periodMoved_ = true;
    refreshStatistics();
}

void DepensePageState::setPeriod(const QDate& start, const QDate& end) {
    // One invalid date is enough to leave the period, the figures and the list untouched.
    if (!start.isValid() || !end.isValid()) return;
    dateRange_ = {start.startOfDay(), end.startOfDay()};
    periodMoved_ = true;
    refreshStatistics();
}

std::pair<QDate, QDate> DepensePageState::pickerBounds() const {
    // The upper bound lies 24 hours ahead: at 15:00 on 10 March the last day offered is 11 March.
    return {kFirstPickable, device_.now().addSecs(24 * 3600).date()};
}

void DepensePageState::toggleView() {
    tableView_ = !tableView_;
    // The switch restarts the list under a new key, so the other layout begins from the first
    // page.
    renewListKey();
    emit changed();
    storeViewChoice();
}

void DepensePageState::storeViewChoice() {
    std::optional<Utilisateur> user = device_.user ? device_.user() : std::nullopt;
    // Without a user the switch still holds on screen; there is just nowhere to store it.
    if (!user) return;
    const QString value = tableView_ ? UtilisateurDefaults::viewTable : UtilisateurDefaults::viewGrid;
    // Shared with the inventories screen; a failure keeps the mode on screen for this visit.
    try {
        user->viewTypeInventaire = value;
        // The session's copy is written before the database, so the choice is kept on this device
        // even if starting the update throws. The update names this one field and leaves the rest
        // of the user's record alone.
        if (device_.local) LocalSession::setSessionUser(*device_.local, *user);
        guardedUpdate(device_.guard, device_.db.collection(UtilisateurKeys::collection).doc(user->id),
                      docdb::Map{{UtilisateurKeys::viewTypeInventaire, value}});
    } catch (...) {
        qCWarning(lcExpenses) << "the list or grid choice not stored:" << dorvik::whatOf(std::current_exception());
    }
}

// Counts the filled filters, not the period: a search text with a chosen cashier gives 2.
int DepensePageState::activeFilterCount() const {
    int n = 0;
    for (const QString* v : {&filters_.search, &filters_.caissier, &filters_.type, &filters_.categorie, &filters_.produit,
                             &filters_.transactionType})
        if (!v->isEmpty()) ++n;
    return n;
}

void DepensePageState::toggleFilters() {
    filtersExpanded_ = !filtersExpanded_;
    emit changed();
}

void DepensePageState::setSearch(const QString& text) {
    // Without this test, a text field reporting an unchanged text would empty the figures' cache
    // and restart the list.
    if (text == filters_.search) return;
    filters_.search = text;
    refreshStatistics();
}

std::vector<DepensePageState::Suggestion> DepensePageState::suggestions(Picker picker, const QString& typed) const {
    std::vector<Suggestion> out;
    if (typed.isEmpty()) return out;
    switch (picker) {
    case Picker::user:
        for (const Utilisateur& u : users_)
            if (named(u.nom, typed)) {
                // The phone number tells apart users of the same name, but the match above looks
                // at the name only. This text is also what the field shows once the user is
                // chosen.
                const QString text = u.nom + QStringLiteral(" (") + u.telephone.value_or(QString()) + QLatin1Char(')');
                out.push_back({u.id, text, QString(), text});
            }
        break;
    case Picker::type:
        for (const TypeMouvementCash& t : types_)
            if (named(t.nom, typed)) out.push_back({t.id, t.nom, QString(), t.nom});
        break;
    case Picker::category:
        for (const Categorie& c : categories_)
            if (named(c.nom, typed)) out.push_back({c.id, c.nom, c.description, c.nom});
        break;
    case Picker::product:
        for (const Produit& p : produits_)
            if (named(p.nom, typed)) {
                // The description is optional and the price always follows it, so the detail has
                // one line or two.
                QStringList lines;
                if (p.description && !p.description->isEmpty()) lines << *p.description;
                lines << AppTranslations::tr(QStringLiteral("price")) + QStringLiteral(": ") +
                             Money::moneyFormat(docdb::Value(p.prixVente), shop_.devise);
                out.push_back({p.id, p.nom, lines.join(QLatin1Char('\n')), p.nom});
            }
        break;
    }
    return out;
}

QString& DepensePageState::textOf(Picker picker) {
    switch (picker) {
    case Picker::user: return userText_;
    case Picker::type: return typeText_;
    case Picker::category: return categoryText_;
    case Picker::product: break;
    }
    // Products are answered after the switch, so every path returns a reference. idOf below has
    // the same shape, and a new picker needs its case in both.
    return productText_;
}

// The const_cast only reuses textOf's switch: the text is copied out and nothing is changed.
QString DepensePageState::pickerText(Picker picker) const { return const_cast<DepensePageState*>(this)->textOf(picker); }

namespace {
QString& idOf(DepenseFilters& f, DepensePageState::Picker picker) {
    using P = DepensePageState::Picker;
    switch (picker) {
    case P::user: return f.caissier;
    case P::type: return f.type;
    case P::category: return f.categorie;
    case P::product: break;
    }
    return f.produit;
}
}  // namespace

void DepensePageState::select(Picker picker, const Suggestion& s) {
    // The id filters and the text is what the field shows. They must change together, or the field
    // would name something other than what the list is filtered by.
    idOf(filters_, picker) = s.id;
    textOf(picker) = s.chosen;
    refreshStatistics();
}

void DepensePageState::clearPicker(Picker picker) {
    idOf(filters_, picker).clear();
    textOf(picker).clear();
    refreshStatistics();
}

void DepensePageState::setTransactionType(const QString& type) {
    // Anything other than the two known kinds removes the filter: "sortie" is kept, while "tout"
    // becomes an empty text.
    filters_.transactionType = type == DK::TransactionTypes::entree || type == DK::TransactionTypes::sortie ? type : QString();
    refreshStatistics();
}

void DepensePageState::clearAll() {
    // The pickers' texts live outside filters_ and are cleared one by one. The period is not a
    // filter and stays.
    filters_ = DepenseFilters{};
    userText_.clear();
    typeText_.clear();
    categoryText_.clear();
    productText_.clear();
    refreshStatistics();
}

docdb::Query DepensePageState::listQuery() const { return Depense::paginate(device_.db, shop_.id, days(), filters_); }

// Query and local test are replaced together, because both depend on the filters of the moment.
// The signal comes last, so its listeners already find the new key and query. An archive has no
// live_: its rows stay and only the key and the signal are renewed.
void DepensePageState::renewListKey() {
    listKey_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (live_) {
        live_->setQuery(listQuery());
        live_->setLocalTest([f = filters_](const docdb::DocumentSnapshot& d) { return DepenseRows::shownOnList(d, f); });
    }
    emit listRestarted();
}

QAbstractItemModel* DepensePageState::list() const {
    if (live_) return live_;
    return archive_;
}

std::optional<Depense> DepensePageState::depenseAt(int row) const {
    if (archive_) {
        if (row < 0 || row >= int(archive_->rows().size())) return std::nullopt;
        return archive_->rows()[size_t(row)];
    }
    // An index can be out of date by the time it is used, so a row outside the list gives nothing.
    // A live document that cannot be parsed gives nothing either.
    if (!live_ || row < 0 || row >= live_->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = live_->document(row);
    return Depense::tryFromJson(doc.id(), doc.data());
}

QVariant DepensePageState::format(const docdb::DocumentSnapshot& doc, int role) const {
    // A view asks for many roles of one row in a run, so the last parsed document and its rights
    // are kept. mayEdit and mayCancel look at the current time, but the answer stored here holds
    // until another row is asked for or the model's signals clear it.
    if (!shown_ || shown_->id != doc.id()) {
        shown_ = Depense::tryFromJson(doc.id(), doc.data());
        shownActions_ = shown_ && (mayEdit(*shown_) || mayCancel(*shown_));
    }
    // An unreadable document answers each role with an empty value and stays in the model as a
    // row, so row numbers still match live_.
    if (!shown_) return {};
    return DepenseRows::data(*shown_, role, shop_.devise, shownActions_);
}

void DepensePageState::select(const Depense& d) {
    selected_ = d;
    emit selectionChanged();
}

bool DepensePageState::mayEdit(const Depense& d) const {
    // device_.user may be an unset function, so it is tested before the call; no user means no
    // right.
    const std::optional<Utilisateur> user = device_.user ? device_.user() : std::nullopt;
    return !archiveMode() && user && d.mayEdit(*user, device_.permissions(), device_.now());
}

bool DepensePageState::mayCancel(const Depense& d) const {
    const std::optional<Utilisateur> user = device_.user ? device_.user() : std::nullopt;
    return !archiveMode() && user && d.mayCancel(*user, device_.permissions(), device_.now());
}

// Unlike mayEdit and mayCancel, this right does not depend on the archive mode.
bool DepensePageState::canManageTypes() const {
    const std::optional<Utilisateur> user = device_.user ? device_.user() : std::nullopt;
    return user && user->can(UserAction::ajouterModifierTypeMouvementCash, device_.permissions());
}

bool DepensePageState::mayRecord() const { return !archiveMode() && DepenseEntryState::mayOpen(shop_, device_); }

std::shared_ptr<DepenseEntryState> DepensePageState::newEntry(bool entree) const {
    using Kind = DepenseEntryState::Kind;
    auto entry = std::make_shared<DepenseEntryState>(entree ? Kind::entree : Kind::sortie, device_, *service_, *typeService_, shop_);
    entry->types = types_;
    return entry;
}

std::shared_ptr<DepenseEntryState> DepensePageState::editEntry(const Depense& d) const {
    using Kind = DepenseEntryState::Kind;
    // The kind comes from the stored entry, so money in is edited as money in. Passing d is what
    // separates this from newEntry.
    auto entry = std::make_shared<DepenseEntryState>(d.isEntree() ? Kind::entree : Kind::sortie, device_, *service_,
                                                     *typeService_, shop_, d);
    entry->types = types_;
    return entry;
}

void DepensePageState::recorded() {
    if (archiveMode()) return;
    refreshStatistics();
    // The first expense without a type creates the shop's default one.
    runInBackground(reloadTypes(QPointer<DepensePageState>(this)));
}

// The entry is taken by value because the coroutine outlives the call, and the caller's copy may
// be gone after the first wait.
QCoro::Task<DepensePageState::CancelOutcome> DepensePageState::cancel(QPointer<DepensePageState> self, Depense d) {
    const auto refusal = [](const QString& key) {
        // The title travels as a key, while the message is already translated.
        return CancelOutcome{false, QStringLiteral("error"), AppTranslations::tr(key)};
    };
    if (!self || self->archiveMode()) co_return refusal(QStringLiteral("action_not_permitted"));
    // Only an entry paid from the till needs an open register; one paid by "Banque" goes straight
    // to the service. This early test spares a write bound to be refused, and the service can
    // still answer noOpenSession, which gives the same message.
    if (d.source == DK::Sources::caisse && !Caisse::haveOpenCashRegister(self->shop_.id, self->device_))
        co_return refusal(QStringLiteral("expense_caisse_required_cancel"));
    const DepenseOutcome o = co_await self->service_->cancelAtomic(d);
    if (!o.recorded()) {
        const QString key = o.status == DepenseOutcome::Status::noOpenSession ? QStringLiteral("expense_caisse_required_cancel")
                                                                                : o.errorKey();
        co_return refusal(key);
    }
    // The cancellation stands even if the page was closed meanwhile, so only the refresh depends
    // on self and success is reported either way.
    if (self) self->recorded();
    co_return CancelOutcome{true, QStringLiteral("expense_cancelled_success"), d.numeroDepense};
}

void DepensePageState::refreshStatistics() {
    if (archiveMode()) refreshArchiveStats();
    else figures_->refresh(dateRange_, filters_);
    // Comes after the figures' refresh and before changed, so whoever reacts to changed reads the
    // new list key. In live mode the figures announce their own results later through the same
    // signal.
    renewListKey();
    emit changed();
}

void DepensePageState::refreshArchiveStats() {
    std::vector<Depense> shown;
    for (const Depense& d : archived_)
        if (!d.annulee) shown.push_back(d);
    // Only the period and the cancelled mark decide what is summed; the filters are not passed on.
    const auto s = CurrencyArchiveSupport::summarizeDepenses(shown, days());
    figures_->setArchiveTotals({s.total, s.horsCaisse});
}

std::vector<DepensePageState::StatCard> DepensePageState::statCards(bool phone) const {
    using Kind = StatCard::Kind;
    const DepenseFigures& f = *figures_;
    if (archiveMode()) {
        int count = 0;
        for (const Depense& d : archived_)
            if (!d.annulee) ++count;
        return {{Kind::expenses, QStringLiteral("currency_archive_expenses_title"),
                 Money::moneyFormat(docdb::Value(f.totalDepenses()), shop_.devise), kPageRed, false},
                {Kind::types, QStringLiteral("orders"), QString::number(count), kBlueGrey, false}};
    }
    // A phone gets the short title "expenses", a wider layout "expenses_period".
    const auto title = [phone](const char* key) {
        const QString k = QString::fromLatin1(key);
        return phone ? k : k + QStringLiteral("_period");
    };
    // The net result is the till's balance less what was paid outside it: 50000 and 60000 give
    // -10000, shown in red, while exactly 0 is green. The colour follows the last known figures
    // even while the text still says loading.
    return {{Kind::cash, title("cash_balance"), Money::moneyFormat(docdb::Value(f.totalCaisse()), shop_.devise), kPageGreen, false},
            {Kind::expenses, title("expenses"), f.depensesOrLoading(), kPageRed, true},
            {Kind::net, title("expense_net_result"), f.resultatNetOrLoading(), f.resultatNet() < 0 ? kPageRed : kPageGreen, false},
            {Kind::types, QStringLiteral("expense_types"), QString::number(types_.size()), kBlueGrey, true}};
}

QCoro::Task<qint64> DepensePageState::typeTotal(TypeMouvementCash type) const {
    // Not a coroutine itself: the cashier, days and search are read from the page at the moment of
    // the call, so later filter changes do not alter a running sum.
    return figures_->typeTotal(std::move(type), filters_.caissier, days(), filters_.search);
}

bool DepensePageState::breakdownFiltered() const {
    // Covers the cashier and the search that typeTotal passes on, and the chosen type. Category,
    // product and transaction kind do not count here.
    return !filters_.search.isEmpty() || !filters_.caissier.isEmpty() || !filters_.type.isEmpty();
}
