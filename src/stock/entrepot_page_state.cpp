/*
 * Runs the warehouse list: a paged query feeds a document model, and a filter on top keeps the
 * active warehouses the shop can use. Any change of search, view or content goes through
 * restart(), which rebuilds both models and announces them with listChanged. Row numbers coming
 * from the view belong to the filter, so they must be mapped back before a document is read.
 */
#include "stock/entrepot_page_state.h"

#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "session/session_user_source.h"

#include <QPointer>

namespace {
// Gives an empty id when there is no user, no enterprise or no readable id.
QString entrepriseId(const SessionUserSource& session) {
    const std::optional<Utilisateur> user = session.user();
    if (!user || !user->entreprise) return {};
    return records::textForm(user->entreprise->value(QStringLiteral("id"))).value_or(QString());
}
}  // namespace

EntrepotRowsFilter::EntrepotRowsFilter(QString boutiqueId, QObject* parent)
    : QSortFilterProxyModel(parent), boutiqueId_(std::move(boutiqueId)) {}

// Decides on the record itself, so the source has to be a QueryListModel; with another source no
// row is accepted.
bool EntrepotRowsFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    const auto* docs = qobject_cast<const QueryListModel*>(sourceModel());
    if (!docs || sourceRow < 0 || sourceRow >= docs->rowCount()) return false;
    const docdb::DocumentSnapshot& doc = docs->document(sourceRow);
    const Entrepot e = Entrepot::fromJson(doc.id(), doc.data());
    return e.actif && e.availableForBoutique(boutiqueId_);
}

EntrepotPageState::EntrepotPageState(StockSources sources, Boutique shop, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), shop_(std::move(shop)), mode_(sources_.store, LocalKeys::viewTypeEntrepot) {
    // Builds the first models at once, so rows_ and documents_ are set before another method
    // dereferences them.
    restart();
}

EntrepotPageState::~EntrepotPageState() = default;

// For example, " Dépôt " becomes "depot", the folded form that the stored terms are compared with.
std::optional<QString> EntrepotPageState::termFor(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return SearchTerms::replaceAccentedCharacters(trimmed).toLower();
}

void EntrepotPageState::setSearchText(const QString& text) {
    searchText_ = text;
    // The term must be set before restart(), because the new query reads it.
    term_ = termFor(text);
    restart();
}

void EntrepotPageState::toggleView() {
    mode_.toggle();
    restart();
}

docdb::Query EntrepotPageState::query() const {
    auto warehouses = sources_.db.collection(Entrepot::collection).whereEqualTo(records::entrepriseIdPath, entrepriseId(sources_.session));
    // A search spans the whole enterprise, without a condition on the shop; the rows filter then
    // drops the warehouses this shop cannot use.
    if (term_) return warehouses.whereArrayContains(SearchTerms::searchTermeKey, *term_);
    return warehouses.whereArrayContains(QStringLiteral("boutique_ids"), shop_.id);
}

QString EntrepotPageState::shopCountText(const Entrepot& e) {
    return QString::number(e.boutiqueIds.size()) + QLatin1Char(' ') + AppTranslations::tr(QStringLiteral("shops")).toLower();
}

QVariant EntrepotPageState::cell(const Entrepot& e, int role) {
    switch (role) {
    case Qt::DisplayRole: return e.nom;
    case QueryListModel::SubtitleRole:
    case AddressRole: return e.adresse.value_or(QString());
    case ShopCountRole: return shopCountText(e);
    case SharedRole: return e.boutiqueIds.size() > 1;
    case QueryListModel::BadgeRole:
        // Two linked shops give the badge; one or none gives an empty value.
        return e.boutiqueIds.size() > 1 ? QVariant(AppTranslations::tr(QStringLiteral("warehouse_shared"))) : QVariant();
    default: return {};
    }
}

void EntrepotPageState::restart() {
    // The old models go only after the views let go of them (listChanged).
    auto oldRows = std::move(rows_);
    auto oldDocs = std::move(documents_);
    failed_ = false;
    documents_ = std::make_unique<QueryListModel>(
        query(), [](const docdb::DocumentSnapshot& doc, int role) { return cell(Entrepot::fromJson(doc.id(), doc.data()), role); },
        kPageSize);
    rows_ = std::make_unique<EntrepotRowsFilter>(shop_.id);
    rows_->setSourceModel(documents_.get());
    connect(documents_.get(), &QueryListModel::snapshotApplied, this, &EntrepotPageState::emptyStateChanged);
    connect(documents_.get(), &QueryListModel::failed, this, [this] {
        // Set so that the empty state shows even though the query never loaded.
        failed_ = true;
        emit emptyStateChanged();
    });
    emit listChanged();
    // Views have switched during listChanged, if connected directly. Deferred deletion also covers
    // a restart called from within an old model's signal, and the filter is queued before the
    // source it reads.
    if (oldRows) oldRows.release()->deleteLater();
    if (oldDocs) oldDocs.release()->deleteLater();
}

std::optional<Entrepot> EntrepotPageState::entrepotAt(int row) const {
    if (row < 0 || row >= rows_->rowCount()) return std::nullopt;
    // With an inactive warehouse at source row 0 and an active one at 1, the view's row 0 maps to
    // source row 1; using the view's row directly would pick the wrong warehouse.
    const QModelIndex source = rows_->mapToSource(rows_->index(row, 0));
    const docdb::DocumentSnapshot& doc = documents_->document(source.row());
    return Entrepot::fromJson(doc.id(), doc.data());
}

QCoro::Task<EntrepotOutcome> EntrepotPageState::deactivate(Entrepot entrepot) {
    const std::optional<Utilisateur> user = sources_.session.user();
    if (!user) co_return EntrepotOutcome{false, AppTranslations::tr(QStringLiteral("access_denied"))};
    QPointer<EntrepotPageState> self(this);
    EntrepotOutcome out;
    try {
        auto removal = entrepot.remove(*user, sources_.session.roles(), sources_.db, sources_.guard);
        co_await removal;
    } catch (const std::exception& e) {
        out = EntrepotOutcome{false, warehouseFailureText(e)};
    }
    // The page may have been closed during the wait; the outcome is still returned, but only a
    // living page restarts its list.
    if (out.ok && self) self->restart();
    co_return out;
}
