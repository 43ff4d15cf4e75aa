/*
 * Drives a product picker: a searchable list filtered by category, a selection and a barcode
 * look-up. A change of search or category builds a new list model from baseQuery(), while the rows
 * take their stock and check marks from this object when they are asked for. The selection belongs
 * to the owner: toggling, clearing and scanning only propose a new list through the callback, and
 * it takes effect when the owner calls setSelection(). When a warehouse is given, a listener
 * supplies its quantities in place of the products' own stock.
 */
#include "stock/produit_picker_state.h"

#include "catalogue/produit_keys.h"
#include "catalogue/produit_search_list.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "ledger/stock_write.h"
#include "session/session_user_source.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcProductPicker, "dorvik.stock.product_picker")

namespace {
namespace K = ProduitKeys;

}  // namespace

ProduitPickerState::ProduitPickerState(StockSources sources, Boutique shop, std::vector<Produit> selection,
                                       SelectionChanged onSelectionChanged, std::optional<EmplacementStock> location,
                                       QObject* parent)
    : QObject(parent), sources_(std::move(sources)), shop_(std::move(shop)), selection_(std::move(selection)), onSelectionChanged_(std::move(onSelectionChanged)) {
    // Warehouse figures need a location that is not a rayon and has a non-empty warehouse id. In
    // the other cases warehouseId_ stays empty, no listener is opened and the products' own stock
    // is shown.
    if (location && !location->isRayon() && location->entrepotId && !location->entrepotId->isEmpty())
        warehouseId_ = location->entrepotId;
    // The task gets a QPointer instead of this, because the picker may be closed before the
    // categories arrive.
    runInBackground(loadCategories(QPointer<ProduitPickerState>(this), Categorie::get(sources_.db, shop_.id)),
                    logBackgroundFailure(QStringLiteral("picker categories")));
    if (warehouseId_) {
        QPointer<ProduitPickerState> self(this);
        warehouseListener_ = StockEmplacement::forEntrepot(shop_.id, *warehouseId_, sources_.db)
                                 .addSnapshotListener(
                                     [self](const docdb::QuerySnapshot& snap) {
                                         if (!self) return;
                                         // Rebuilt from the snapshot's documents, so a product
                                         // whose row has gone falls back to 0 instead of keeping
                                         // its last quantity.
                                         self->warehouseStock_.clear();
                                         for (const docdb::DocumentSnapshot& d : snap.docs()) {
                                             const StockEmplacement row = StockEmplacement::fromJson(d.id(), d.data());
                                             self->warehouseStock_[row.produitId] = row.quantite;
                                         }
                                         emit self->stocksChanged();
                                     },
                                     [self](const docdb::Error&) {
                                         // Every product then shows 0.
                                         if (!self) return;
                                         self->warehouseStock_.clear();
                                         emit self->stocksChanged();
                                     });
    }
    restartList();
}

ProduitPickerState::~ProduitPickerState() { warehouseListener_.remove(); }

// Apart from the constructor, this is the only place where the selection changes. It does not
// invoke the callback, so an owner may call it from there without starting a loop.
void ProduitPickerState::setSelection(std::vector<Produit> selection) {
    selection_ = std::move(selection);
    emit selectionChanged();
    // The check marks of the rows on screen follow.
    if (products_ && products_->rowCount() > 0)
        emit products_->dataChanged(products_->index(0), products_->index(products_->rowCount() - 1), {SelectedRole});
}

bool ProduitPickerState::isSelected(const QString& produitId) const {
    return std::any_of(selection_.begin(), selection_.end(), [&](const Produit& p) { return p.id == produitId; });
}

QString ProduitPickerState::headerText() const {
    return QString::number(selection_.size()) + QLatin1Char(' ') + T(QStringLiteral("articles")).toLower();
}

void ProduitPickerState::chooseCategory(std::optional<QString> categoryId) {
    // Choosing the current category again keeps the loaded list instead of starting it over.
    if (categoryId == categoryId_) return;
    categoryId_ = std::move(categoryId);
    restartList();
}

void ProduitPickerState::setSearch(const QString& text) {
    if (text == search_) return;
    search_ = text;
    restartList();
}

// Shared by the list and by scan(), which passes no search and no category so that the filters on
// screen cannot hide a scanned product.
docdb::Query ProduitPickerState::baseQuery(const QString& search, const std::optional<QString>& categoryId) const {
    // Untracked products never reach the list, so a page of them cannot look empty.
    return Produit::paginate(sources_.db, sources_.clock, shop_.id, search, categoryId).whereEqualTo(K::suivreStock, true);
}

void ProduitPickerState::restartList() {
    // The rows are formatted through this object on demand, so they use the selection and
    // warehouse quantities of that moment, not those held when the model was built.
    auto model = std::make_unique<QueryListModel>(
        baseQuery(search_, categoryId_), [this](const docdb::DocumentSnapshot& doc, int role) { return format(doc, role); });
    connect(model.get(), &QueryListModel::loaded, this, &ProduitPickerState::loadedChanged);
    connect(model.get(), &QueryListModel::failed, this, [](const QString& code, const QString& message) {
        // The list keeps its progress indicator; nothing else to show.
        qCWarning(lcProductPicker) << "product list failed:" << code << message;
    });
    // The old model goes after the view has taken the new one.
    if (products_) {
        // The unique_ptr gives the model up to Qt: deleteLater() waits for the event loop, by
        // which time listChanged() below has been emitted. As its parent, the picker deletes the
        // model if it is destroyed first.
        QueryListModel* old = products_.release();
        old->setParent(this);
        old->deleteLater();
    }
    products_ = std::move(model);
    emit listChanged();
}

QVariant ProduitPickerState::format(const docdb::DocumentSnapshot& doc, int role) const {
    const docdb::Map m = doc.data();
    switch (role) {
    case Qt::DisplayRole: return m.value(K::nom).toString();
    case QueryListModel::SubtitleRole: {
        // In warehouse mode a product without a row there counts as 0, not as its own stock. With
        // 40 on the product and 15 in the warehouse this shows 15. StockRole and stockOf() follow
        // the same rule and must change together with it.
        const QString stock = T(QStringLiteral("stock")) + QStringLiteral(": ") +
                              QString::number(warehouseId_ ? warehouseStock_.value(doc.id(), 0) : Produit::parseStock(m.value(K::stock)));
        const QString category = m.value(K::categorie).toMap().value(K::nom).toString();
        return category.isEmpty() ? stock : category + QStringLiteral(" · ") + stock;
    }
    case StockRole: return warehouseId_ ? warehouseStock_.value(doc.id(), 0) : Produit::parseStock(m.value(K::stock));
    case SelectedRole: return isSelected(doc.id());
    case ImageRole: return m.value(K::image).toString().trimmed();
    default: return {};
    }
}

// The row must exist in the current model, and parsing may throw; toggleRow() checks the first and
// catches the second.
Produit ProduitPickerState::produitAt(int row) const {
    const docdb::DocumentSnapshot& d = products_->document(row);
    return Produit::fromJson(d.id(), d.data());
}

// Gives for a parsed product, such as a selected one, the figure that the list shows for its
// document.
qint64 ProduitPickerState::stockOf(const Produit& p) const {
    return warehouseId_ ? warehouseStock_.value(p.id, 0) : p.stock;
}

QString ProduitPickerState::subtitleOf(const Produit& p) const {
    const QString stock = T(QStringLiteral("stock")) + QStringLiteral(": ") + QString::number(stockOf(p));
    const QString category = p.categorie.value(K::nom).toString();
    return category.isEmpty() ? stock : category + QStringLiteral(" · ") + stock;
}

QString ProduitPickerState::emptyText() const {
    if (search_.isEmpty()) return T(QStringLiteral("no_product_available"));
    // The term is put in after translation, so the translated text has to keep the {term}
    // placeholder.
    return AppTranslations::tr(QStringLiteral("no_results_found_for")).replace(QStringLiteral("{term}"), search_);
}

// Offered only on the unfiltered list, where an empty result is not merely the effect of a search
// or a category.
bool ProduitPickerState::offersProductCreation() const {
    return search_.isEmpty() && !categoryId_ && sources_.session.can(UserAction::ajouterModifierDesProduits);
}

// The selection held here is left untouched; without a callback the proposal is simply dropped.
void ProduitPickerState::emitSelection(std::vector<Produit> next) {
    if (onSelectionChanged_) onSelectionChanged_(std::move(next));
}

void ProduitPickerState::toggle(const Produit& p) {
    std::vector<Produit> next = selection_;
    // Products are matched by id, so a selected copy whose stock or price has since changed is
    // still found and removed rather than added twice.
    const auto it = std::find_if(next.begin(), next.end(), [&](const Produit& s) { return s.id == p.id; });
    if (it == next.end()) next.push_back(p);
    else next.erase(it);
    emitSelection(std::move(next));
}

void ProduitPickerState::toggleRow(int row) {
    // Covers a click that arrives after the list was replaced by a shorter one.
    if (!products_ || row < 0 || row >= products_->rowCount()) return;
    try {
        toggle(produitAt(row));
    } catch (const std::exception& e) {
        qCWarning(lcProductPicker) << "unreadable product left alone:" << e.what();
    }
}

void ProduitPickerState::clearAll() { emitSelection({}); }

QCoro::Task<void> ProduitPickerState::scan(QString code) {
    if (code.isEmpty()) co_return;
    // The query is built while the picker surely exists; lookUp() then works from its own copies
    // and a QPointer, as the picker may close during the wait.
    QCoro::Task<void> task = lookUp(QPointer<ProduitPickerState>(this), baseQuery(QString(), std::nullopt), code);
    co_await task;
}

QCoro::Task<void> ProduitPickerState::loadCategories(QPointer<ProduitPickerState> self, docdb::Query query) {
    std::vector<Categorie> read;
    try {
        QCoro::Task<docdb::QuerySnapshot> get = query.get();
        const docdb::QuerySnapshot snap = co_await get;
        for (const docdb::DocumentSnapshot& d : snap.docs()) {
            // One unreadable category is skipped and the rest are kept. A failure of the query
            // itself lands in the outer catch, which leaves the present categories in place and
            // emits nothing.
            try {
                read.push_back(Categorie::fromJson(d.id(), d.data()));
            } catch (const std::exception&) {
                continue;
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcProductPicker) << "categories not read:" << e.what();
        co_return;
    }
    // The picker may have been destroyed during the wait, so the pointer is tested before its
    // members are used.
    if (!self) co_return;
    self->categories_ = std::move(read);
    emit self->categoriesChanged();
}

QCoro::Task<void> ProduitPickerState::lookUp(QPointer<ProduitPickerState> self, docdb::Query query, QString code) {
    QCoro::Task<docdb::QuerySnapshot> get = query.get();
    const docdb::QuerySnapshot snap = co_await get;
    if (!self) co_return;
    std::vector<Produit> produits = Produit::fromSnapshot(snap);
    // The query already asks for tracked products; this applies the same rule to the parsed field,
    // so that a scan cannot add a product the list would leave out.
    std::erase_if(produits, [](const Produit& p) { return !p.suivreStock; });
    // The selling screen's barcode index: every equivalent form of a code is one look-up.
    ProduitSearchList index;
    index.assign(produits);
    const std::optional<Produit> found = index.byBarcode(code);
    if (!found) {
        self->errorToast(T(QStringLiteral("no_product")), T(QStringLiteral("no_product_for_barcode")));
        co_return;
    }
    // A scan only adds: reading the same code twice keeps the product selected, where toggle()
    // would remove it.
    if (self->isSelected(found->id)) co_return;
    // Copied after the wait, so products picked while the look-up was running are kept in the
    // proposal.
    std::vector<Produit> next = self->selection_;
    next.push_back(*found);
    self->emitSelection(std::move(next));
}
