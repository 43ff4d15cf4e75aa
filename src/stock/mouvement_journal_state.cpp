/*
 * Keeps the journal screen's list, choices and figures in step with its filters. A filter setter
 * ends in onFilterChanged, which builds a new paged model with a search proxy over it, then asks
 * for new figures; that order matters because loadStats looks at the new model to decide whether
 * to wait for its first page. Reads that outlast a call are static coroutines holding a QPointer,
 * so they can tell after the wait that the screen has gone. Generation counters let a newer
 * product or figures request make an older one drop its result.
 */
#include "stock/mouvement_journal_state.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/offline_safe.h"
#include "roles/user_action.h"
#include "session/boutique_keys.h"
#include "session/local_session.h"
#include "session/session_user.h"
#include "session/session_user_source.h"
#include "stock/mouvement_keys.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcMouvementJournal, "dorvik.stock.mouvement_journal")

namespace {

// The loaded rows that pass the search; the others take no room.
class SearchProxy : public QSortFilterProxyModel {
public:
    // The search text is fixed for the proxy's life; a new search gets a new proxy from
    // restartList.
    SearchProxy(QueryListModel* source, QString search) : search_(std::move(search)) { setSourceModel(source); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex&) const override {
        if (search_.trimmed().isEmpty()) return true;
        // The cast holds because the constructor takes nothing but a QueryListModel as source.
        const auto* source = static_cast<const QueryListModel*>(sourceModel());
        const docdb::DocumentSnapshot& d = source->document(row);
        try {
            return MouvementJournal::matchesSearch(Mouvement::fromJson(d.id(), d.data()), search_);
        } catch (const std::exception&) {
            // An unreadable document is hidden only while a search is on; with a blank search its
            // row stays and format gives it empty values.
            return false;
        }
    }

private:
    QString search_;
};

}  // namespace

// viewMode_ is built from sources_.store after sources_ has taken over the parameter, which relies
// on sources_ being declared before viewMode_ in the class. The shops are not read here; that
// starts with loadShops.
MouvementJournalState::MouvementJournalState(StockSources sources, Utilisateur user, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), user_(std::move(user)), viewMode_(sources_.store) {
    restartList();
    loadStats();
}

MouvementJournalState::~MouvementJournalState() {
    // The view lets go of the proxy before its source goes.
    proxy_.reset();
}

bool MouvementJournalState::canAddMovement() const { return user_.can(UserAction::ajouterModifierMouvements, sources_.session.roles()); }

// filtersChanged goes out last, when the new list is in place and the old figures are already
// emptied. The setters do not compare with the former value, so setting the same filter again also
// restarts everything.
void MouvementJournalState::onFilterChanged() {
    ++changes_;
    restartList();
    loadStats();
    emit filtersChanged();
}

void MouvementJournalState::setShop(std::optional<QString> shopId) {
    if (shopId && shopId->isEmpty()) shopId.reset();
    filters_.boutiqueId = shopId;
    // The article choice belongs to the former shop, so it is cleared before the query is rebuilt;
    // otherwise the list would ask for the new shop and the old product together.
    filters_.produitId.reset();
    loadProduits(shopId);
    onFilterChanged();
}

void MouvementJournalState::setType(std::optional<QString> type) {
    if (type && type->isEmpty()) type.reset();
    filters_.typeMouvement = std::move(type);
    onFilterChanged();
}

void MouvementJournalState::setArticle(std::optional<QString> produitId) {
    if (!filters_.boutiqueId) return;
    if (produitId && produitId->isEmpty()) produitId.reset();
    filters_.produitId = std::move(produitId);
    onFilterChanged();
}

void MouvementJournalState::setRange(std::optional<std::pair<QDateTime, QDateTime>> range) {
    filters_.range = std::move(range);
    onFilterChanged();
}

// The preset is turned into fixed days at the time of the call. The stored range does not move
// with the clock, so after midnight isPresetSelected answers false for it.
void MouvementJournalState::setPreset(int days) { setRange(MouvementJournal::presetRange(days, sources_.clock.now())); }

bool MouvementJournalState::isPresetSelected(int days) const {
    return MouvementJournal::isPresetSelected(filters_, days, sources_.clock.now());
}

void MouvementJournalState::setSearch(const QString& text) {
    filters_.search = text;
    onFilterChanged();
}

void MouvementJournalState::clearAll() {
    filters_ = MouvementJournal::Filters{};
    produits_.clear();
    // A product read still under way for the former shop would otherwise fill the emptied choices
    // when it comes back.
    ++produitsGeneration_;
    emit choicesChanged();
    onFilterChanged();
}

void MouvementJournalState::togglePanel() {
    panelOpen_ = !panelOpen_;
    emit panelChanged();
}

void MouvementJournalState::loadShops() {
    std::vector<Boutique> local = LocalSession::getLocalBoutiques(sources_.store);
    if (!local.empty()) applyShops(local);
    runInBackground(readShops(QPointer<MouvementJournalState>(this), user_, sources_.db, sources_.guard), logBackgroundFailure(QStringLiteral("journal shops")));
}

void MouvementJournalState::applyShops(std::vector<Boutique> shops) {
    shops_ = MouvementJournal::shopsForRole(std::move(shops), user_);
    // Set even when the role filter leaves no shop, so a read that fails later does not replace
    // what was applied.
    shopsApplied_ = true;
    emit choicesChanged();
}

QCoro::Task<void> MouvementJournalState::readShops(QPointer<MouvementJournalState> self, Utilisateur user,
                                                  docdb::Database db, WriteGuardService& guard) {
    std::vector<Boutique> read;
    bool failed = false;
    try {
        QCoro::Task<docdb::QuerySnapshot> get = Boutique::get(db, user).get(firestoreReadOptions(guard));
        const docdb::QuerySnapshot snap = co_await get;
        for (const docdb::DocumentSnapshot& d : snap.docs()) {
            try {
                read.push_back(Boutique::fromJson(d.id(), d.data()));
            } catch (const std::exception&) {
                // One unreadable shop is passed over and the others are kept; only an error
                // outside this inner try makes the whole read count as failed.
                continue;
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcMouvementJournal) << "shops not read:" << e.what();
        failed = true;
    }
    if (!self) co_return;
    // A successful read replaces the local shops even when it is empty. After a failure, shops
    // already applied stay, and the local ones are tried again only if none were applied yet.
    if (!failed) self->applyShops(std::move(read));
    else if (!self->shopsApplied_) {
        if (std::vector<Boutique> local = LocalSession::getLocalBoutiques(self->sources_.store); !local.empty()) self->applyShops(std::move(local));
    }
}

std::optional<QString> MouvementJournalState::shopName(const QString& id) const {
    for (const Boutique& b : shops_)
        if (b.id == id) return b.nom;
    return std::nullopt;
}

std::optional<QString> MouvementJournalState::produitName(const QString& id) const {
    for (const Produit& p : produits_)
        if (p.id == id) return p.nom;
    return std::nullopt;
}

void MouvementJournalState::loadProduits(std::optional<QString> shopId) {
    // Counted up before the early return below, so that choosing no shop also cancels the read of
    // the former one.
    const int generation = ++produitsGeneration_;
    produits_.clear();
    emit choicesChanged();
    // A shop missing from shops_ gets no read either, and its product choices stay empty.
    if (!shopId || !shopName(*shopId)) return;
    runInBackground(readProduits(QPointer<MouvementJournalState>(this), *shopId, generation),
                    logBackgroundFailure(QStringLiteral("journal products")));
}

QCoro::Task<void> MouvementJournalState::readProduits(QPointer<MouvementJournalState> self, QString shopId, int generation) {
    std::vector<Produit> read;
    try {
        // self is used without a check here because the task starts running inside the call,
        // before any wait. After the co_await it must be tested first.
        QCoro::Task<docdb::QuerySnapshot> get = Produit::getByBoutique(self->sources_.db, shopId).get();
        const docdb::QuerySnapshot snap = co_await get;
        read = Produit::fromSnapshot(snap);
    } catch (const std::exception& e) {
        qCWarning(lcMouvementJournal) << "products not read:" << e.what();
    }
    // A read overtaken by a newer shop choice is dropped.
    if (!self || generation != self->produitsGeneration_) co_return;
    // A failed read ends here too, with an empty vector, so the choices are then empty and not
    // stale.
    self->produits_ = std::move(read);
    emit self->choicesChanged();
}

void MouvementJournalState::restartList() {
    listError_.reset();
    // The old models are kept alive in locals, since a view may still be showing them until
    // listChanged tells it to take the new ones.
    std::unique_ptr<QSortFilterProxyModel> oldProxy = std::move(proxy_);
    std::unique_ptr<QueryListModel> oldSource = std::move(source_);
    // Gives query a usable value in case paginate throws; limit(0) then makes it a list without
    // rows, shown with the error text.
    docdb::Query query = sources_.db.collection(MouvementKeys::collection);
    try {
        query = Mouvement::paginate(user_, MouvementJournal::queryFilter(filters_), sources_.db);
    } catch (const std::exception& e) {
        qCWarning(lcMouvementJournal) << "journal query not built:" << e.what();
        listError_ = T(QStringLiteral("movements_load_error"));
        query = query.limit(0);
    }
    source_ = std::make_unique<QueryListModel>(
        query, [this](const docdb::DocumentSnapshot& doc, int role) { return format(doc, role); }, kPageSize);
    connect(source_.get(), &QueryListModel::loaded, this, &MouvementJournalState::listChanged);
    connect(source_.get(), &QueryListModel::failed, this, [this](const QString& code, const QString& message) {
        qCWarning(lcMouvementJournal) << "journal list failed:" << code << message;
        listError_ = T(QStringLiteral("movements_load_error"));
        emit listChanged();
    });
    // The figures read the whole journal of the filters: they wait for the first page, then give
    // the screen a turn to paint it.
    const auto firstPageIn = [this, list = source_.get()](bool ready) {
        // A replaced model can still send signals before it is deleted; comparing it with source_
        // ignores them. statsWaiting_ is cleared at once, so later snapshots of the same list do
        // not start the figures again.
        if (!ready || list != source_.get() || !statsWaiting_) return;
        statsWaiting_ = false;
        // With this as context the timer's call is dropped if the screen goes first, and the
        // generation test drops it if the filters changed in between.
        QTimer::singleShot(0, this, [this, generation = statsGeneration_] {
            if (generation == statsGeneration_) readStatsNow(generation);
        });
    };
    connect(source_.get(), &QueryListModel::snapshotApplied, this, [this, firstPageIn] { firstPageIn(!source_->fetching()); });
    // A failed list also ends the wait, otherwise the figures would stay in their loading state.
    connect(source_.get(), &QueryListModel::failed, this, [firstPageIn] { firstPageIn(true); });
    proxy_ = std::make_unique<SearchProxy>(source_.get(), filters_.search);
    emit listChanged();
    // The old models go once the view holds the new ones.
    if (oldProxy) {
        // deleteLater puts the deletion off to the event loop, as restartList may be running under
        // a signal of these objects. The parent makes sure they go with the screen if the loop
        // does not get there first, and the proxy is queued ahead of its source.
        QSortFilterProxyModel* p = oldProxy.release();
        p->setParent(this);
        p->deleteLater();
    }
    if (oldSource) {
        QueryListModel* s = oldSource.release();
        s->setParent(this);
        s->deleteLater();
    }
}

// Called by the model for one role of one row, and parses the document each time. Whatever is not
// an entry is labelled as an exit.
QVariant MouvementJournalState::format(const docdb::DocumentSnapshot& doc, int role) const {
    Mouvement m;
    try {
        m = Mouvement::fromJson(doc.id(), doc.data());
    } catch (const std::exception&) {
        return {};
    }
    const bool entry = m.typeMouvement == Mouvement::entree;
    switch (role) {
    case Qt::DisplayRole:
        try {
            return Dates::dateFormat(m.date);
        } catch (const std::exception&) {
            // A date that cannot be formatted is shown as stored, so the row does not lose its
            // date.
            return m.date;
        }
    case ShopRole: return m.boutique.value(BoutiqueKeys::nom).toString();
    case EntryRole: return entry;
    case TypeLabelRole: return T(entry ? QStringLiteral("stock_entry") : QStringLiteral("stock_exit"));
    case NoteRole: return m.note;
    case ArticlesRole: return MouvementJournal::articlesCell(m).lines;
    case MoreRole: {
        const auto more = MouvementJournal::articlesCell(m).more;
        return more ? QVariant(*more) : QVariant();
    }
    // Compared by id and not by row, so the selection survives a restart of the list and rows that
    // move.
    case SelectedRole: return selected_ && selected_->id == m.id;
    default: return {};
    }
}

std::optional<Mouvement> MouvementJournalState::movementAt(int row) const {
    if (!proxy_ || row < 0 || row >= proxy_->rowCount()) return std::nullopt;
    // The row is the one on screen, counted after the search. If the search keeps source rows 2
    // and 5, row 1 must map to 5 before the document is fetched.
    const int sourceRow = proxy_->mapToSource(proxy_->index(row, 0)).row();
    const docdb::DocumentSnapshot& d = source_->document(sourceRow);
    try {
        return Mouvement::fromJson(d.id(), d.data());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void MouvementJournalState::select(const Mouvement& m) {
    selected_ = m;
    emit selectionChanged();
    // All rows are announced, because the one selected before must be repainted as well as the new
    // one. The signal leaves from the source and the proxy passes it on; an empty list has no
    // valid last index, hence the test.
    if (source_ && source_->rowCount() > 0)
        emit source_->dataChanged(source_->index(0), source_->index(source_->rowCount() - 1), {SelectedRole});
}

void MouvementJournalState::toggleView() {
    viewMode_.toggle();
    // Only the list is rebuilt, as the filters and figures are unchanged. Figures still waiting
    // for a first page then wait for the new list's.
    restartList();
    emit viewChanged();
}

void MouvementJournalState::loadStats() {
    const int generation = ++statsGeneration_;
    stats_.reset();
    statsLoading_ = true;
    emit statsChanged();
    // While the first page is not in, restartList's firstPageIn starts the read later. With a list
    // already loaded and idle, as on a plain refreshStats, it starts now.
    statsWaiting_ = source_ && (!source_->isLoaded() || source_->fetching());
    if (!statsWaiting_) readStatsNow(generation);
}

void MouvementJournalState::readStatsNow(int generation) {
    runInBackground(readStats(QPointer<MouvementJournalState>(this), sources_.db, user_, filters_, generation),
                    logBackgroundFailure(QStringLiteral("journal figures")));
}

QCoro::Task<void> MouvementJournalState::readStats(QPointer<MouvementJournalState> self, docdb::Database db, Utilisateur user,
                                                   MouvementJournal::Filters f, int generation) {
    std::optional<MouvementJournal::Stats> figures;
    try {
        // A newer load takes its place: this one stops at its next page.
        QCoro::Task<MouvementJournal::Stats> load = MouvementJournal::loadStatistics(
            db, user, f, [self, generation] { return !self || generation != self->statsGeneration_; });
        figures = co_await load;
    } catch (const std::exception& e) {
        qCWarning(lcMouvementJournal) << "figures not read:" << e.what();
    }
    // Figures of older filters are dropped.
    if (!self || generation != self->statsGeneration_) co_return;
    // After a failure figures is still empty, so the strip leaves its loading state with nothing
    // to show.
    self->stats_ = figures;
    self->statsLoading_ = false;
    emit self->statsChanged();
}

QCoro::Task<std::vector<Mouvement>> MouvementJournalState::readAll() const {
    // Nothing of the state is read after the wait.
    const docdb::Query query = Mouvement::paginate(user_, MouvementJournal::queryFilter(filters_), sources_.db);
    const QString search = filters_.search;
    QCoro::Task<docdb::QuerySnapshot> get = query.get();
    const docdb::QuerySnapshot snap = co_await get;
    std::vector<Mouvement> out;
    for (const docdb::DocumentSnapshot& d : snap.docs()) {
        // Unlike the list, an unreadable document is not passed over: the exception reaches the
        // caller, as does a failed query, and no partial result is returned.
        Mouvement m = Mouvement::fromJson(d.id(), d.data());
        if (MouvementJournal::matchesSearch(m, search)) out.push_back(std::move(m));
    }
    co_return out;
}
