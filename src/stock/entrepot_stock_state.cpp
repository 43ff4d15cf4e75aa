#include "stock/entrepot_stock_state.h"

#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"

void StockRowsFilter::setSearch(const QString& text) {
    needle_ = text.trimmed().toLower();
    invalidateFilter();
}

bool StockRowsFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (needle_.isEmpty()) return true;
    const auto* docs = qobject_cast<const QueryListModel*>(sourceModel());
    if (!docs || sourceRow < 0 || sourceRow >= docs->rowCount()) return false;
    return EntrepotStockState::displayName(docs->document(sourceRow).data()).toLower().contains(needle_);
}

EntrepotStockState::EntrepotStockState(Boutique shop, Entrepot entrepot, QObject* parent)
    : QObject(parent),
      shop_(std::move(shop)),
      entrepot_(std::move(entrepot)),
      mode_(LocalKeys::viewTypeEntrepotStock),
      figures_(new EntrepotFigures(shop_.id, entrepot_.id, shop_.devise, this)) {
    restart();
    runInBackground(figures_->load(), logBackgroundFailure(QStringLiteral("warehouse figures")));
}

EntrepotStockState::~EntrepotStockState() = default;

QString EntrepotStockState::title() const {
    return entrepot_.nom + QStringLiteral(" — ") + AppTranslations::tr(QStringLiteral("warehouse_stock"));
}

QString EntrepotStockState::displayName(const docdb::Map& row) {
    const QString nom = records::textForm(row.value(QStringLiteral("produit_nom"))).value_or(QString());
    return nom.isEmpty() ? records::textForm(row.value(QStringLiteral("produit_id"))).value_or(QString()) : nom;
}

bool EntrepotStockState::matches(const docdb::Map& row, const QString& search) {
    const QString needle = search.trimmed().toLower();
    return needle.isEmpty() || displayName(row).toLower().contains(needle);
}

void EntrepotStockState::toggleView() {
    mode_.toggle();
    restart();
}

void EntrepotStockState::setSearchText(const QString& text) {
    searchText_ = text;
    restart();
}

void EntrepotStockState::restart() {
    auto oldRows = std::move(rows_);
    auto oldDocs = std::move(documents_);
    failed_ = false;
    documents_ = std::make_unique<QueryListModel>(
        StockEmplacement::forEntrepot(shop_.id, entrepot_.id),
        [](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
            const docdb::Map& m = doc.data();
            const qint64 qty = StockEmplacement::fromJson(doc.id(), m).quantite;
            if (role == Qt::DisplayRole) return displayName(m);
            if (role == QueryListModel::TrailingRole) return QString::number(qty);
            if (role == QuantityRole) return qty;
            return {};
        },
        kPageSize);
    rows_ = std::make_unique<StockRowsFilter>();
    rows_->setSearch(searchText_);
    rows_->setSourceModel(documents_.get());
    connect(documents_.get(), &QueryListModel::snapshotApplied, this, &EntrepotStockState::emptyStateChanged);
    // Out of the listener's own call: asking for a page restarts that listener.
    connect(documents_.get(), &QueryListModel::snapshotApplied, this, &EntrepotStockState::keepLooking, Qt::QueuedConnection);
    connect(documents_.get(), &QueryListModel::failed, this, [this] {
        failed_ = true;
        emit emptyStateChanged();
    });
    emit listChanged();
    if (oldRows) oldRows.release()->deleteLater();
    if (oldDocs) oldDocs.release()->deleteLater();
}

// A search that hides every loaded row asks for the next page, until the query has no more:
// a product further down is found, and "no results" is said only once nothing is left.
void EntrepotStockState::keepLooking() {
    if (searchText_.trimmed().isEmpty() || rows_->rowCount() > 0) return;
    if (documents_->canFetchMore(QModelIndex())) documents_->fetchMore(QModelIndex());
}

std::optional<QString> EntrepotStockState::emptyText() const {
    if (rows_->rowCount() > 0) return std::nullopt;
    if (!failed_) {
        if (!documents_->isLoaded()) return std::nullopt;
        // With a search, the pages still coming may hold a match.
        const bool more = documents_->fetching() || documents_->canFetchMore(QModelIndex());
        if (more && !searchText_.trimmed().isEmpty()) return std::nullopt;
    }
    const QString term = searchText_.trimmed();
    if (term.isEmpty()) return AppTranslations::tr(QStringLiteral("no_data"));
    return AppTranslations::tr(QStringLiteral("no_results_found_for")).replace(QStringLiteral("{term}"), term);
}

QCoro::Task<void> EntrepotStockState::refreshAfterStockIn() {
    restart();
    auto reload = figures_->load();
    co_await reload;
}
