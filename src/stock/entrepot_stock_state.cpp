/*
 * Keeps a paged list model of one warehouse's rows and rebuilds it whenever the view mode changes
 * or stock comes in. The search text lives outside the model, so restart can apply it again to
 * each new one. Views must take the new model from documents() or rows() on listChanged, and ask
 * emptyText again on emptyStateChanged. The figures load separately from the list.
 */
#include "stock/entrepot_stock_state.h"

#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"

// The later initialisers read the members, not the parameters, which have been moved from by then.
// This relies on sources_, shop_ and entrepot_ being declared before mode_ and figures_. figures_
// is a child of this object, which deletes it.
EntrepotStockState::EntrepotStockState(StockSources sources, Boutique shop, Entrepot entrepot, QObject* parent)
    : QObject(parent),
      sources_(std::move(sources)),
      shop_(std::move(shop)),
      entrepot_(std::move(entrepot)),
      mode_(sources_.store, LocalKeys::viewTypeEntrepotStock),
      figures_(new EntrepotFigures(sources_.db, shop_.id, entrepot_.id, shop_.devise, this)) {
    // Creates the first model; the methods that use documents_ do so without a null test.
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
    // A search of " RIZ " becomes "riz" and matches "Riz long"; one made only of spaces matches
    // every row.
    const QString needle = search.trimmed().toLower();
    return needle.isEmpty() || displayName(row).toLower().contains(needle);
}

void EntrepotStockState::toggleView() {
    mode_.toggle();
    restart();
}

void EntrepotStockState::setSearchText(const QString& text) {
    searchText_ = text;
    applySearch();
    // Emitted here as well as by the model, because the empty text quotes the search term and can
    // change while the model's status does not.
    emit emptyStateChanged();
}

// The rows held are searched at once; a search that shows too few reads further pages until
// a product further down is found, and "no results" is said only once nothing is left.
void EntrepotStockState::applySearch() {
    if (searchText_.trimmed().isEmpty()) {
        documents_->setLocalTest({});
        return;
    }
    // The test holds its own copy of the text, so it depends neither on this object nor on later
    // typing.
    documents_->setLocalTest([search = searchText_](const docdb::DocumentSnapshot& doc) { return matches(doc.data(), search); });
}

void EntrepotStockState::restart() {
    // The old model is kept alive here while the views still point to it.
    auto oldDocs = std::move(documents_);
    documents_ = std::make_unique<QueryListModel>(
        StockEmplacement::forEntrepot(shop_.id, entrepot_.id, sources_.db),
        [](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
            const docdb::Map& m = doc.data();
            const qint64 qty = StockEmplacement::fromJson(doc.id(), m).quantite;
            if (role == Qt::DisplayRole) return displayName(m);
            if (role == QueryListModel::TrailingRole) return QString::number(qty);
            if (role == QuantityRole) return qty;
            return {};
        },
        kPageSize);
    // The current search is set before the signals are connected and before the views see the
    // model, so they do not receive an unfiltered list first.
    applySearch();
    connect(documents_.get(), &QueryListModel::snapshotApplied, this, &EntrepotStockState::emptyStateChanged);
    connect(documents_.get(), &QueryListModel::statusChanged, this, &EntrepotStockState::emptyStateChanged);
    emit listChanged();
    // The old model goes only after the views let go of it (listChanged).
    if (oldDocs) oldDocs.release()->deleteLater();
}

std::optional<QString> EntrepotStockState::emptyText() const {
    // A failed list says there is nothing, as an exhausted one does.
    const QueryListModel::Status status = documents_->status();
    // Rows on show outweigh the status: a list that failed after some rows arrived gives no empty
    // text.
    if (documents_->rowCount() > 0) return std::nullopt;
    if (status != QueryListModel::Status::empty && status != QueryListModel::Status::failed) return std::nullopt;
    const QString term = searchText_.trimmed();
    if (term.isEmpty()) return AppTranslations::tr(QStringLiteral("no_data"));
    return AppTranslations::tr(QStringLiteral("no_results_found_for")).replace(QStringLiteral("{term}"), term);
}

QCoro::Task<void> EntrepotStockState::refreshAfterStockIn() {
    restart();
    // The task ends when the figures are loaded, not the list. An exception from the load reaches
    // the caller here, whereas the constructor only has it logged.
    auto reload = figures_->load();
    co_await reload;
}
