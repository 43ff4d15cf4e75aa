/*
 * Supplies the product side of the category page: the grid of the selected category, its count
 * text, the stock badges and the picture jobs on products. It follows the page's selection signal
 * and builds a new grid model when the category changes, while counts, shop and services are read
 * from the page, which must outlive it. The picture jobs keep an exception until they know the
 * state still exists, then report through toasts, and call the page's wrote() after their writes
 * so that the counts are read again.
 */
#include "categories/categorie_produits_state.h"

#include "catalogue/catalogue_rights.h"
#include "session/session_user_source.h"
#include "catalogue/failure_text.h"
#include "catalogue/produit_pictures.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"

#include <QPointer>

namespace K = ProduitKeys;

namespace CategorieProduitsRules {

std::optional<CategorieStockBadge> stockBadge(const Produit& p) {
    if (!p.suivreStock) return std::nullopt;
    // Tested before the low levels, so that zero and negative stocks turn red and not orange.
    if (p.stock < 1) return CategorieStockBadge{::tr(QStringLiteral("out_of_stock")), CategorieStockBadge::Tone::red};
    const QString text = ::tr(QStringLiteral("stock")) + QStringLiteral(": ") + QString::number(p.stock);
    // Five or fewer counts as low whatever the product's own threshold, which can only widen the
    // range. A threshold of 10 makes a stock of 8 orange; a threshold of 2 leaves a stock of 4
    // orange because of the 5; a stock of 6 without a threshold is green.
    const bool low = (p.seuilCritique && p.stock <= *p.seuilCritique) || p.stock <= 5;
    return CategorieStockBadge{text, low ? CategorieStockBadge::Tone::orange : CategorieStockBadge::Tone::green};
}

GridSize gridShape(bool phone, double width) {
    if (phone) return GridSize{2, 0.6};
    const GridSize g = getGridSize(width);
    // One column fewer than the general grid for that width, with a larger aspect ratio. The lower
    // bound matters when the general grid has a single column: 1 - 1 would leave none.
    return GridSize{std::max(1, g.columns - 1), g.aspectRatio + 0.15};
}

}  // namespace CategorieProduitsRules

CategorieProduitsState::CategorieProduitsState(CategoriePageState& page, ProduitBulkWriter writer, QObject* parent)
    : QObject(parent), page_(page), writer_(std::move(writer)) {
    connect(&page_, &CategoriePageState::selectionChanged, this, &CategorieProduitsState::restart);
    // A category selected before this object existed sends no signal any more, so the first grid
    // is started by hand.
    restart();
}

CategorieProduitsState::~CategorieProduitsState() = default;

void CategorieProduitsState::restart() {
    const std::optional<Categorie>& c = page_.selected();
    // Only a change of category starts the grid again; a redraw keeps its pages.
    if (!c || (grid_ && c->id == gridCategory_)) return;
    gridCategory_ = c->id;
    // The assignment destroys the previous model, so a pointer to it is no longer valid when
    // gridReplaced() is emitted; views take the new one from there. The formatter is left empty:
    // this grid gives no text through it.
    grid_ = std::make_unique<QueryListModel>(c->getProduits(page_.sources().db), QueryListModel::Formatter{}, kPageSize);
    emit gridReplaced();
}

std::optional<Produit> CategorieProduitsState::produitAt(int row) const {
    // There is no grid until a first category is selected, and a row may be asked for after the
    // list has shrunk.
    if (!grid_ || row < 0 || row >= grid_->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = grid_->document(row);
    try {
        return Produit::fromJson(doc.id(), doc.data());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString CategorieProduitsState::countText() const {
    const std::optional<Categorie>& c = page_.selected();
    // The number comes from the page's own counts, so the panel and the category list show the
    // same one.
    return CategoriePageState::countText(c ? page_.produitCount(c->id) : 0);
}

bool CategorieProduitsState::mayAddProduct() const { return writer_.session().can(UserAction::ajouterModifierDesProduits); }

std::optional<ProduitEditorArgs> CategorieProduitsState::addProductArgs() const {
    const std::optional<Categorie>& c = page_.selected();
    // No editor arguments without a category or without the right to edit products, so the caller
    // has a single result to test.
    if (!c || !mayAddProduct()) return std::nullopt;
    ProduitEditorArgs args;
    args.boutique = page_.shop();
    args.fromCategorie = true;
    args.categorieId = c->id;
    return args;
}

QCoro::Task<bool> CategorieProduitsState::removeBackground(Produit produit) {
    QPointer<CategorieProduitsState> self(this);
    emit waitRequested(true);
    std::optional<QString> file;
    std::exception_ptr failure;
    try {
        file = co_await ProduitPictures::removeBackgroundFromImageUrl(page_.sources().catalogue(), page_.sources().settings, produit);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return false;
    emit waitRequested(false);
    // A refusal for lack of rights has its own message and is tested first. Any other exception
    // has left file empty and ends in the general error below.
    if (CatalogueRights::isRefusal(failure)) {
        emit toast(false, ::tr(CatalogueRights::refusedKey), QStringLiteral("Erreur"));
        co_return false;
    }
    if (!file) {
        emit toast(false, ::tr(QStringLiteral("error_removing_background")), QStringLiteral("Erreur"));
        co_return false;
    }
    emit toast(true, ::tr(QStringLiteral("background_removed_success")), QStringLiteral("Succès"));
    page_.wrote();
    co_return true;
}

QCoro::Task<std::vector<Produit>> CategorieProduitsState::copyTargets(Produit source) const {
    // The product's own copy of its category names it well enough for the query.
    Categorie c;
    c.id = source.categorie.value(CategorieKeys::id).toString();
    const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(page_.sources().guard, c.getProduits(page_.sources().db));
    std::vector<Produit> out = Produit::fromSnapshot(snap);
    // The source belongs to the same category, so the query returns it too; it is no target for
    // its own picture.
    std::erase_if(out, [&](const Produit& p) { return p.id == source.id; });
    co_return out;
}

QCoro::Task<void> CategorieProduitsState::copyImage(Produit source, std::vector<Produit> targets) {
    QPointer<CategorieProduitsState> self(this);
    std::vector<ProduitBulkPatch> changes;
    for (const Produit& t : targets)
        if (t.id != source.id && t.image != source.image) changes.push_back({t, docdb::Map{{K::image, source.image}}});
    // Taken before the list is moved into the writer. It counts the writes asked for, not the
    // targets: of 10 targets with the source among them and 2 already alike, 7 remain, and one
    // refusal reads as 1 out of 7.
    const int total = int(changes.size());
    std::optional<ProduitBulkReport> report;
    std::exception_ptr failure;
    try {
        report = co_await writer_.write(std::move(changes), imageTag);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        emit toast(false, CatalogueFeedback::failureText(failure), QStringLiteral("Erreur"));
        co_return;
    }
    // The writer reports refused products in its result and not by an exception, so a partly done
    // copy is told here. Without a failure the report is set, and a copy with no refusals shows no
    // toast.
    if (const int refused = report->refusedCount(); refused > 0)
        emit toast(false,
                   CountText::trParams(QStringLiteral("bulk_update_partial"), QStringLiteral("failed"), refused,
                                       {{QStringLiteral("total"), QString::number(total)}}),
                   QStringLiteral("Erreur"));
    // Reached after a partial copy as well, since some products may have changed.
    page_.wrote();
}

QCoro::Task<std::optional<std::vector<Produit>>> CategorieProduitsState::productsForPrices(Categorie categorie) {
    QPointer<CategorieProduitsState> self(this);
    std::vector<Produit> products;
    std::exception_ptr failure;
    try {
        const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(page_.sources().guard, categorie.getProduits(page_.sources().db));
        products = Produit::fromSnapshot(snap);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return std::nullopt;
    if (failure) {
        emit toast(false, QStringLiteral("Erreur lors de la récupération des articles: ") + CatalogueFeedback::failureText(failure),
                   QStringLiteral("Erreur"));
        co_return std::nullopt;
    }
    // An empty category gives none, as a failure does, but without a toast. A caller that gets a
    // list can count on at least one product in it.
    if (products.empty()) co_return std::nullopt;
    co_return products;
}
