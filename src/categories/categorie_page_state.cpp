/*
 * Drives the category page for one shop. A single query, built from the shop and the search text,
 * feeds both the paged list and a small listener that tells the side panel whether anything
 * matches, so both are renewed when the text changes. Product counts are fetched in the
 * background, kept by category id in counts_, and read again when the page is shown, at each timer
 * round, and after writes and deletes. Callbacks and coroutines hold a QPointer to the page state,
 * since they can outlast it.
 */
#include "categories/categorie_page_state.h"

#include "catalogue/failure_text.h"
#include "catalogue/produit_keys.h"
#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/view_mode_store.h"
#include "platform/key_value_store.h"
#include "session/session_user_source.h"

#include <QLoggingCategory>
#include <QPointer>

namespace CatK = CategorieKeys;

namespace {
Q_LOGGING_CATEGORY(lcCategoriePage, "dorvik.categories")

QVariant formatRow(const docdb::DocumentSnapshot& doc, int role) {
    // Screen readers get the same name as the display; other roles get an empty value.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return doc.data().value(CatK::nom).toString();
    return {};
}

// The name a person knows the product by, else its id.
QCoro::Task<QString> produitName(WriteGuardService& guard, docdb::Database db, QString id) {
    // This only feeds an error message, so a failed read is swallowed and the id is used instead.
    // A name that is missing, empty or not a text falls back in the same way.
    try {
        const docdb::DocumentSnapshot doc =
            co_await getDocOfflineSafe(guard, db.collection(ProduitKeys::collection).doc(id));
        if (const docdb::Value nom = doc.data().value(ProduitKeys::nom); nom.isString() && !nom.toString().isEmpty())
            co_return nom.toString();
    } catch (const std::exception&) {
    }
    co_return id;
}
}  // namespace

CategoriePageState::CategoriePageState(Boutique shop, CategoriePageSources sources, QObject* parent)
    : QObject(parent), shop_(std::move(shop)), sources_(std::move(sources)) {
    table_ = ViewModeStore::isTable(sources_.store, LocalKeys::viewTypeCategorie, true);
    list_ = std::make_unique<QueryListModel>(query(), formatRow, kPageSize);
    // Rows that came without a count (the first page, a further page) are counted as they come.
    connect(list_.get(), &QueryListModel::snapshotApplied, this, [this] {
        // Ids already in counts_ are skipped, so a live change to known rows starts no count. When
        // a second page takes the list from 15 to 30 rows, just the 15 new ids are asked for. An
        // id whose count failed is still absent and is tried again at the next snapshot.
        QStringList fresh;
        for (int r = 0; r < list_->rowCount(); ++r)
            if (const QString id = list_->document(r).id(); !counts_.contains(id)) fresh << id;
        if (!fresh.isEmpty()) runInBackground(countAll(fresh), logBackgroundFailure(QStringLiteral("category counts")));
    });
    listenSide();
}

CategoriePageState::~CategoriePageState() { side_.remove(); }

docdb::Query CategoriePageState::query() const { return Categorie::paginate(sources_.db, shop_.id, search_); }

void CategoriePageState::listenSide() {
    // The old listener goes first, so that an answer for the previous search cannot set the new
    // state. The reset to none makes the first answer differ from the kept value whether it is
    // true or false, so sidePanelChanged() is emitted for it.
    side_.remove();
    sideHasDocuments_.reset();
    // The panel only tells whether the query holds a category: one document answers that.
    QPointer<CategoriePageState> self(this);
    side_ = query().limit(1).addSnapshotListener(
        [self](const docdb::QuerySnapshot& snap) {
            if (!self) return;
            const bool has = !snap.docs().empty();
            if (self->sideHasDocuments_ == has) return;
            self->sideHasDocuments_ = has;
            emit self->sidePanelChanged();
        },
        [](const docdb::Error& e) { qCWarning(lcCategoriePage) << "side panel query failed" << e.what(); });
}

void CategoriePageState::layoutFor(bool compact) {
    if (compact == compact_ && !(compact && table_)) return;
    // The signal depends on what is drawn, not on the flags. From a table on a wide screen, going
    // compact turns showTable() from true to false and emits; widening again leaves table_ false,
    // so the cards stay and nothing is emitted.
    const bool before = showTable();
    compact_ = compact;
    if (compact) table_ = false;  // kept if the screen widens again, never stored
    if (showTable() != before) emit viewChanged();
}

void CategoriePageState::toggleView() {
    // A compact screen shows cards whatever the mode, so a toggle there would change nothing
    // visible and yet overwrite the stored choice.
    if (compact_) return;
    table_ = !table_;
    emit viewChanged();
    ViewModeStore::write(sources_.store, LocalKeys::viewTypeCategorie, table_);
}

void CategoriePageState::setSearch(const QString& text) {
    if (text == search_) return;
    search_ = text;
    // query() reads search_, so the text has to be set before the list and the side listener are
    // renewed.
    list_->setQuery(query());
    listenSide();
    emit listReplaced();
}

std::optional<Categorie> CategoriePageState::categorieAt(int row) const {
    if (row < 0 || row >= list_->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = list_->document(row);
    try {
        return Categorie::fromJson(doc.id(), doc.data());
    } catch (const std::exception& e) {
        // One unreadable document gives none for its row and a line in the log, and the other rows
        // stay usable.
        qCWarning(lcCategoriePage) << "unreadable category" << doc.id() << e.what();
        return std::nullopt;
    }
}

QString CategoriePageState::countText(qint64 n) {
    return QString::number(n) + QLatin1Char(' ') + ::tr(QString::fromLatin1(n < 2 ? "article" : "articles"));
}

void CategoriePageState::refreshCounts() {
    QStringList ids;
    for (int r = 0; r < list_->rowCount(); ++r) ids << list_->document(r).id();
    if (!ids.isEmpty()) runInBackground(countAll(ids), logBackgroundFailure(QStringLiteral("category counts")));
}

QCoro::Task<void> CategoriePageState::countAll(QStringList ids) {
    QPointer<CategoriePageState> self(this);
    QHash<QString, qint64> found;
    // The categories are counted one after another and the results applied together at the end, so
    // a round emits countsChanged() at most once.
    for (const QString& id : ids) {
        Categorie c;
        c.id = id;
        auto counting = getFirestoreAggregateOnline(sources_.guard, c.getProduits(sources_.db), {docdb::AggregateField{}});
        const std::optional<docdb::AggregateSnapshot> snap = co_await counting;
        if (!self) co_return;  // the page closed meanwhile
        // A count that could not be had is left out, and the page keeps the earlier number.
        if (snap) found.insert(id, snap->count());
    }
    if (found.isEmpty()) co_return;
    bool changed = false;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        // The default of -1 sets "not counted yet" apart from a real 0. An empty category is thus
        // stored with 0 and no longer taken for a fresh row.
        if (self->counts_.value(it.key(), -1) == it.value()) continue;
        self->counts_.insert(it.key(), it.value());
        changed = true;
    }
    if (changed) emit self->countsChanged();
}

void CategoriePageState::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    if (!shown) {
        refresh_.reset();
        return;
    }
    refreshCounts();
    scheduleRefresh();
}

void CategoriePageState::scheduleRefresh() {
    QPointer<CategoriePageState> self(this);
    // A single shot that books the next one from its own callback, for as long as the page is
    // shown. setShown(false) drops the timer, and the callback checks shown_ as well.
    refresh_ = sources_.clock.singleShot(kCountRefreshMs, [self] {
        if (!self || !self->shown_) return;
        self->refreshCounts();
        self->scheduleRefresh();
    });
}

void CategoriePageState::select(const Categorie& c) {
    // Compared by id: choosing the same category again emits nothing, so the product grid is left
    // alone and selected_ keeps its first copy.
    if (selected_ && selected_->id == c.id) return;
    // Set before the signals, because their receivers read selected() to learn the new category.
    selected_ = c;
    emit selectionChanged();
    emit sidePanelChanged();
}

CategoriePageState::SidePanel CategoriePageState::sidePanel() const {
    // Until the listener has answered, the panel counts as having nothing to show, even with a
    // category selected.
    if (!sideHasDocuments_.value_or(false)) return SidePanel::nothing;
    return selected_ ? SidePanel::products : SidePanel::placeholder;
}

bool CategoriePageState::mayAdd() const {
    const auto user = sources_.session.user();
    return user && user->can(UserAction::ajouterModifierCategorie, sources_.session.roles());
}

bool CategoriePageState::mayDelete() const {
    const auto user = sources_.session.user();
    return user && user->can(UserAction::supprimerCategorie, sources_.session.roles());
}

void CategoriePageState::wrote() { refreshCounts(); }

bool CategoriePageState::deleteCategorie(const Categorie& c) {
    if (!mayDelete()) return false;
    QPointer<CategoriePageState> self(this);
    // The coroutine takes all it needs as parameters and captures nothing: parameters are kept in
    // its frame, whereas captures would die with the temporary lambda at the end of this
    // statement. session and guard are references and have to outlive the delete.
    runInBackground(
        [](QPointer<CategoriePageState> self, Categorie c, const SessionUserSource& session, WriteGuardService& guard,
           docdb::Database db) -> QCoro::Task<void> {
            QString failure;
            try {
                const Categorie::Removal outcome = co_await c.remove(session, guard, db);
                if (!outcome.removed) {
                    const QString produit = co_await produitName(guard, db, outcome.produitBloquant);
                    failure = ::trParams(QStringLiteral("category_delete_stopped"), {{QStringLiteral("produit"), produit}});
                }
            } catch (...) {
                failure = CatalogueFeedback::failureText(std::current_exception());
            }
            if (!self) co_return;
            if (!failure.isEmpty()) emit self->toast(false, failure, ::tr(QStringLiteral("error")));
            // Read again after a failure too, since products may have been removed before the
            // delete stopped.
            self->refreshCounts();
            emit self->deleteFinished();
        }(self, c, sources_.session, sources_.guard, sources_.db),
        logBackgroundFailure(QStringLiteral("category delete")));
    // True means the delete was started; its end comes with deleteFinished(), after an error toast
    // if it failed.
    return true;
}
