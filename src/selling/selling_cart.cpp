/*
 * Keeps the lines of the current sale in the local store, with a decoded copy and its totals in
 * memory for the screen and the customer display. A change to a line is written to the store
 * first; readBack() then decodes the lines, and published() works out the totals, tells the
 * listener and feeds the display. A line is found by its packaging, so one product can have
 * several lines, while stock is checked over all of them in base units. Prices are computed again
 * at each publication, because they depend on the quantity and on the wholesale switch.
 */
#include "selling/selling_cart.h"

#include "catalogue/conditionnement_keys.h"
#include "catalogue/produit_keys.h"
#include "catalogue/produit_search_list.h"
#include "orders/panier_keys.h"
#include "selling/customer_display_feed.h"

#include "catalogue/wholesale_prices.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "orders/editing_commande_session.h"
#include "orders/local_panier.h"
#include "platform/key_value_store.h"

#include <QPointer>

#include <stdexcept>

namespace {

// Thrown to a caller that restores lines; an ordinary tap gets the translated toast instead.
const QString kStockShortage = QStringLiteral("Quantité insuffisante en stock pour ce produit.");

// Makes different packagings comparable against one stock: 2 boxes of 12 take 24 units.
qint64 baseUnits(const docdb::Map& line) {
    return line.value(PanierKeys::quantite).toInt() * Panier::unitesParConditionnement(line.value(PanierKeys::conditionnement).toMap());
}

// This id is what tells lines apart in update() and editPrice(): the same product in two
// packagings makes two lines.
QString packagingId(const docdb::Map& line) { return line.value(PanierKeys::conditionnement).toMap().value(ConditionnementKeys::id).toString(); }
QString productId(const docdb::Map& line) { return line.value(PanierKeys::produit).toMap().value(ProduitKeys::id).toString(); }

// Reference price of a line: what it would cost without a hand-lowered price.
qint64 referencePrice(const Panier& line, const WholesalePrices::LinePricing& pricing) {
    // A recorded original price wins, because the packaging's own price may since have been
    // overwritten by editPrice().
    if (line.produit.contains(PanierKeys::prixOriginal)) return line.produit.value(PanierKeys::prixOriginal).toInt();
    return WholesalePrices::prixVenteNormal(pricing);
}

}  // namespace

// The store, the display and the product list are held by reference and must outlive the cart.
// changed is called without a test, so it must hold a function; the asks are tested before use and
// may be empty.
SellingCart::SellingCart(Boutique shop, platform::KeyValueStore& store, const CustomerDisplayFeed& display,
                         const ProduitSearchList& products, Asks asks, std::function<void()> changed)
    : shop_(std::move(shop)), store_(store), display_(display), products_(products), asks_(std::move(asks)),
      changed_(std::move(changed)) {}

QCoro::Task<void> SellingCart::readBack() {
    // Only the lines stored since the last read are decoded again.
    read_ = LocalPanier::relire(store_, LocalPanier::currentUserId(store_), std::move(read_));
    published();
    co_return;
}

QCoro::Task<void> SellingCart::addOrRemove(Produit produit, docdb::Map pack, Change change) {
    // A priced packaging gives its price to the product, so update() does not ask for one when
    // only the product's own price is 0.
    if (pack.value(ConditionnementKeys::prixVente).toInt() > 0) produit.prixVente = pack.value(ConditionnementKeys::prixVente).toInt();
    co_await update(change, std::move(produit), std::move(pack));
    // Called even when update() stopped without writing, for instance on a stock refusal.
    changed_();
}

// Works on a copy of the stored lines and writes it back whole at the end. Each early return comes
// before that write, so a refused or cancelled change leaves the stored cart as it was.
QCoro::Task<void> SellingCart::update(Change change, Produit produit, docdb::Map pack) {
    const QString userId = LocalPanier::currentUserId(store_);
    // Lines are stored per user; without one there is no cart to change.
    if (userId.isEmpty()) co_return;
    docdb::Array lines = LocalPanier::lignes(store_, userId);
    const QString packId = pack.value(ConditionnementKeys::id).toString();
    int found = -1;
    for (int i = 0; i < int(lines.size()); ++i)
        if (lines[size_t(i)].isMap() && packagingId(lines[size_t(i)].toMap()) == packId) {
            found = i;
            break;
        }

    if (change.add && produit.prixVente == 0) {
        // Without a key pad, or when 0 comes back, nothing is added.
        const qint64 typed = asks_.keyPad ? co_await asks_.keyPad(T(QStringLiteral("enter_price")).toUpper(), true, shop_.devise) : 0;
        if (typed == 0) co_return;
        if (found < 0) produit.prixVente = typed;
    }

    // Every other line of the product takes from the same stock, whatever its packaging.
    qint64 other = 0;
    for (int i = 0; i < int(lines.size()); ++i) {
        // The line being changed is left out because its new quantity is counted in full in the
        // checks below.
        if (i == found || !lines[size_t(i)].isMap()) continue;
        const docdb::Map& l = lines[size_t(i)].toMap();
        if (productId(l) == produit.id && packagingId(l) != packId) other += baseUnits(l);
    }
    const qint64 units = Panier::unitesParConditionnement(pack);
    // With a stock of 30 and 12 units on other lines, packs of 6 can go up to 3, since 18 + 12
    // makes exactly 30; a fourth makes 36 and is refused. A product whose stock is not tracked is
    // never refused.
    const auto refuse = [&](qint64 wanted) { return produit.suivreStock && wanted > produit.stock; };
    const auto shortage = [&]() {
        // Restoring must not go on silently with a line missing, so the shortage reaches the
        // caller as an exception.
        if (change.restore) throw std::runtime_error(kStockShortage.toStdString());
        if (asks_.errorToast) asks_.errorToast(T(QStringLiteral("insufficient_stock_title")), T(QStringLiteral("insufficient_quantity_stock")));
    };

    if (found < 0) {
        if (!change.add) co_return;
        if (refuse(other + change.quantite * units)) {
            shortage();
            co_return;
        }
        docdb::Map pmap = produit.toJson();
        // The note and the original price arrive with the packaging but are kept in the line's
        // product, where referencePrice() looks for the latter.
        if (pack.contains(PanierKeys::note)) pmap.insert(PanierKeys::note, pack.value(PanierKeys::note));
        if (pack.contains(PanierKeys::prixOriginal)) pmap.insert(PanierKeys::prixOriginal, pack.value(PanierKeys::prixOriginal));
        lines.push_back(docdb::Map{{PanierKeys::id, packId}, {PanierKeys::produit, pmap}, {PanierKeys::quantite, change.quantite}, {PanierKeys::conditionnement, pack}});
    } else {
        docdb::Map& line = lines[size_t(found)].mapRef();
        const qint64 current = line.value(PanierKeys::quantite).toInt();
        if (change.add) {
            // A reset replaces the quantity and a plain add increases it: from 2, a change of 3
            // gives 3 or 5.
            const qint64 next = change.reset ? change.quantite : current + change.quantite;
            if (refuse(next * units + other)) {
                shortage();
                co_return;
            }
            line.insert(PanierKeys::quantite, next);
        } else if (current - change.quantite <= 0) {
            // Taking 3 from a line of 2 drops the line instead of leaving -1. The reference to it
            // is dead after the erase, and found goes back to -1 so that the block below does not
            // use it.
            lines.erase(lines.begin() + found);
            found = -1;
        } else {
            line.insert(PanierKeys::quantite, current - change.quantite);
        }
        if (found >= 0) {
            docdb::Map& pmap = line[PanierKeys::produit].mapRef();
            // A packaging without these keys leaves the line's earlier note and original price in
            // place.
            if (pack.contains(PanierKeys::note)) pmap.insert(PanierKeys::note, pack.value(PanierKeys::note));
            if (pack.contains(PanierKeys::prixOriginal)) pmap.insert(PanierKeys::prixOriginal, pack.value(PanierKeys::prixOriginal));
        }
    }
    LocalPanier::ecrireLignes(store_, userId, lines);
    co_await readBack();
}

// Shows the given lines without writing them to the store.
void SellingCart::setLines(QList<Panier> lines) {
    read_ = LocalPanier::Lecture{{}, std::move(lines)};  // not known to be what is stored
    published();
}

void SellingCart::published() {
    // The totals come first, because the listener and the display both get to see them.
    retotal();
    changed_();
    display_.publishCart(venteEnGros_, read_.lines, reduction_, total_);
}

// Sets its figures directly instead of going through published(), which would send the cart to the
// customer display.
void SellingCart::setLinesAfterSale(QList<Panier> lines) {
    read_ = LocalPanier::Lecture{{}, std::move(lines)};
    itemCount_ = int(read_.lines.size());
    total_ = 0;
    changed_();
}

void SellingCart::retotal() {
    total_ = 0;
    reduction_ = 0;
    itemCount_ = int(read_.lines.size());
    for (const Panier& line : std::as_const(read_.lines)) {
        // Every scan totals every line again: each line's two maps are read once for both prices.
        const auto pricing = WholesalePrices::LinePricing::read(line.conditionnement, line.produit);
        const qint64 unit = WholesalePrices::calculerPrixVente(pricing, line.quantite, venteEnGros_);
        const qint64 reference = referencePrice(line, pricing);
        total_ += unit * line.quantite;
        // A price lowered by hand from 1000 to 800 on 3 pieces adds 2400 to the total and 600 to
        // the reduction. A price that is low because the wholesale price applies is not counted as
        // a reduction.
        if (unit < reference &&
            !WholesalePrices::estPrixEnGrosApplique(line.conditionnement, venteEnGros_, unit, line.produit, line.quantite))
            reduction_ += line.quantite * (reference - unit);
    }
}

QCoro::Task<void> SellingCart::setComment(Panier line, QString note) {
    co_await LocalPanier::updatePanierNote(store_, note, line.produit);
    co_await readBack();
    // Reached only once the note is stored and read back, so a failure on the way shows no
    // success.
    if (asks_.successToast) asks_.successToast(T(QStringLiteral("operation_successful")), T(QStringLiteral("note_updated_success")));
}

QCoro::Task<void> SellingCart::editPrice(Panier line) {
    if (!asks_.keyPad) co_return;
    const qint64 amount = co_await asks_.keyPad(T(QStringLiteral("edit_price")), true, shop_.devise);
    const bool several = line.produit.value(ProduitKeys::conditionnements).toArray().size() >= 2;
    // With several packagings the price to compare is that of the line's own packaging, not the
    // product's.
    const qint64 current = several ? WholesalePrices::prixVenteNormal(line.conditionnement, line.produit)
                                   : line.produit.value(ProduitKeys::prixVente).toInt();
    // Unless the shop allows small prices, the new price must be above the current one: at 1000,
    // 1000 is refused and 1200 passes. Zero or less is refused in any shop.
    if (amount <= 0 || (!shop_.smallPrice && amount <= current)) co_return;
    if (!several) {
        co_await LocalPanier::updatePanierItem(store_, amount, line.produit.value(ProduitKeys::id).toString());
    } else {
        // With several packagings the line's own packaging sets its price: the change goes there.
        const QString userId = LocalPanier::currentUserId(store_);
        docdb::Array lines = LocalPanier::lignes(store_, userId);
        for (docdb::Value& v : lines) {
            if (!v.isMap() || packagingId(v.toMap()) != line.conditionnement.value(ConditionnementKeys::id).toString()) continue;
            docdb::Map& l = v.mapRef();
            // The original price is recorded at the first change only. After 1000, then 800, then
            // 700, it is still 1000, so the reduction is 300 a piece and not 100.
            docdb::Map& pmap = l[PanierKeys::produit].mapRef();
            if (!pmap.contains(PanierKeys::prixOriginal))
                pmap.insert(PanierKeys::prixOriginal, WholesalePrices::prixVenteNormal(l.value(PanierKeys::conditionnement).toMap(), pmap));
            // Must come after the original price is recorded, which is worked out from this same
            // packaging.
            l[PanierKeys::conditionnement].mapRef().insert(ConditionnementKeys::prixVente, amount);
        }
        LocalPanier::ecrireLignes(store_, userId, lines);
    }
    co_await readBack();
}

// Reprices the lines in memory; neither the switch nor the new prices are written to the store
// here.
void SellingCart::setVenteEnGros(bool on) {
    venteEnGros_ = on;
    published();
}

bool SellingCart::peutActiverVenteEnGros() const {
    // The lines in the cart are looked at first, and the product list is asked only when none of
    // them settles it.
    for (const Panier& line : read_.lines)
        if (line.produit.contains(ProduitKeys::prixGros) || line.conditionnement.contains(ConditionnementKeys::prixGros)) return true;
    return products_.anyWholesalePrice();
}

qint64 SellingCart::calculerPrixReel(const Produit& produit, qint64 n) const {
    // Below one piece there is no quantity to price, so the product's own price is shown.
    // Otherwise its first packaging counts, or an empty one when it has none.
    if (n < 1) return produit.prixVente;
    const docdb::Map first = !produit.conditionnements.empty() && produit.conditionnements.front().isMap()
                                 ? produit.conditionnements.front().toMap()
                                 : docdb::Map();
    return WholesalePrices::calculerPrixVente(first, n, produit.toJson(), venteEnGros_);
}

// Counts pieces as sold, not base units: 2 singles and 1 box of 12 give 3.
qint64 SellingCart::quantityFor(const Produit& produit) const {
    qint64 n = 0;
    for (const Panier& line : read_.lines)
        if (line.produit.value(ProduitKeys::id).toString() == produit.id) n += line.quantite;
    return n;
}

QString SellingCart::itemTitle(const Panier& line) const {
    const QString nom = line.produit.value(ProduitKeys::nom).toString();
    // The packaging is named only when there is a choice of them, as in "Water (Box)"; a product
    // with a single one shows its plain name.
    if (line.produit.value(ProduitKeys::conditionnements).toArray().size() < 2) return nom;
    return nom + QStringLiteral(" (") + line.conditionnement.value(ConditionnementKeys::nom).toString() + QLatin1Char(')');
}

QString SellingCart::lineTotal(const Panier& line) const {
    // The same price rule as in retotal(), so the line amounts add up to the total shown.
    const qint64 unit = WholesalePrices::calculerPrixVente(line.conditionnement, line.quantite, line.produit, venteEnGros_);
    return Money::moneyFormat(docdb::Value(unit * line.quantite), shop_.devise, false);
}

QCoro::Task<void> SellingCart::onProductTap(Produit produit) {
    if (produit.conditionnements.size() < 2) {
        // Taken into a local first, because produit is moved away in the call that follows.
        const docdb::Map pack = produit.primaryConditionnement();
        co_await addOrRemove(std::move(produit), pack, Change{});
        co_return;
    }
    co_await selectStockItem(std::move(produit));
}

QCoro::Task<void> SellingCart::selectStockItem(Produit produit) {
    if (!asks_.chooseAction) co_return;
    QStringList labels;
    std::vector<docdb::Map> packs;
    const QString devise = shop_.devise;
    for (const docdb::Value& v : produit.conditionnements) {
        // An entry that is not a map is left out of both lists, so the index chosen among the
        // labels also fits packs.
        if (!v.isMap()) continue;
        const docdb::Map c = v.toMap();
        QString label = c.value(ConditionnementKeys::nom).toString() + QLatin1Char(' ');
        if (c.contains(ConditionnementKeys::prixVente)) label += QStringLiteral(": ") + Money::moneyFormat(c.value(ConditionnementKeys::prixVente), devise);
        // A unit saved without a wholesale price keeps both keys, empty.
        const auto gros = WholesalePrices::parseOptionalGrosField(c.value(ConditionnementKeys::prixGros));
        // The threshold is read only when there is a wholesale price, and the label shows the
        // offer only when both are present.
        const auto seuil = gros ? WholesalePrices::parseOptionalGrosField(c.value(ConditionnementKeys::seuilGros)) : std::nullopt;
        if (gros && seuil)
            label += QStringLiteral(" (") + T(QStringLiteral("wholesale_label")) + QStringLiteral(": ") + Money::moneyFormat(*gros, devise) +
                     QLatin1Char(' ') + T(QStringLiteral("from_quantity")) + QLatin1Char(' ') + QString::number(*seuil) + QLatin1Char(')');
        labels << label;
        packs.push_back(c);
    }
    const auto chosen = co_await asks_.chooseAction(produit.nom, labels);
    // No choice, or an index outside the list, leaves the cart unchanged.
    if (!chosen || *chosen < 0 || *chosen >= int(packs.size())) co_return;
    co_await addOrRemove(std::move(produit), packs[size_t(*chosen)], Change{});
}
