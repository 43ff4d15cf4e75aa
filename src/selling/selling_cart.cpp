#include "selling/selling_controller.h"

#include "catalogue/wholesale_prices.h"
#include "foundation/app_translations.h"
#include "foundation/firestore_json.h"
#include "foundation/local_keys.h"
#include "foundation/money.h"
#include "orders/editing_commande_session.h"
#include "orders/local_panier.h"
#include "platform/key_value_store.h"
#include "selling/selling_neighbours.h"

#include <QPointer>

#include <stdexcept>

namespace {

const QString kId = QStringLiteral("id");
const QString kNom = QStringLiteral("nom");
const QString kProduit = QStringLiteral("produit");
const QString kQuantite = QStringLiteral("quantite");
const QString kConditionnement = QStringLiteral("conditionnement");
const QString kConditionnements = QStringLiteral("conditionnements");
const QString kPrixVente = QStringLiteral("prix_vente");
const QString kPrixOriginal = QStringLiteral("prix_original");
const QString kPrixGros = QStringLiteral("prix_gros");
const QString kSeuilGros = QStringLiteral("seuil_gros");
const QString kNote = QStringLiteral("note");

QString T(const QString& key) { return AppTranslations::tr(key); }

const QString kStockShortage = QStringLiteral("Quantité insuffisante en stock pour ce produit.");

qint64 baseUnits(const docdb::Map& line) {
    return line.value(kQuantite).toInt() * Panier::unitesParConditionnement(line.value(kConditionnement).toMap());
}

QString packagingId(const docdb::Map& line) { return line.value(kConditionnement).toMap().value(kId).toString(); }
QString productId(const docdb::Map& line) { return line.value(kProduit).toMap().value(kId).toString(); }

// Reference price of a line: what it would cost without a hand-lowered price.
qint64 referencePrice(const Panier& line) {
    if (line.produit.contains(kPrixOriginal)) return line.produit.value(kPrixOriginal).toInt();
    return WholesalePrices::prixVenteNormal(line.conditionnement, line.produit);
}

}  // namespace

QCoro::Task<void> SellingController::readBack() {
    panier_ = co_await LocalPanier::recupererPanier();
    updateTotal(panier_);
}

void SellingController::clearEditingSession() {
    EditingCommandeSession::clear();
    restoredCommande_.reset();
}

QCoro::Task<void> SellingController::addOrRemoveItemInCart(Produit produit, docdb::Map pack, CartChange change) {
    if (pack.value(kPrixVente).toInt() > 0) produit.prixVente = pack.value(kPrixVente).toInt();
    co_await updateCart(change, std::move(produit), std::move(pack));
    refresh();
}

QCoro::Task<void> SellingController::updateCart(CartChange change, Produit produit, docdb::Map pack) {
    const QString userId = LocalPanier::currentUserId();
    if (userId.isEmpty()) co_return;
    const QString key = LocalKeys::panier(userId);
    const docdb::Value stored = ctx_.store.read(key);
    docdb::Array lines = stored.isArray() ? stored.toArray() : docdb::Array();
    const QString packId = pack.value(kId).toString();
    int found = -1;
    for (int i = 0; i < int(lines.size()); ++i)
        if (lines[size_t(i)].isMap() && packagingId(lines[size_t(i)].toMap()) == packId) {
            found = i;
            break;
        }

    if (change.add && produit.prixVente == 0) {
        const qint64 typed = co_await neighbours_.checkout.keyPad(T(QStringLiteral("enter_price")).toUpper(), true,
                                                                         args_.boutique.devise);
        if (typed == 0) co_return;
        if (found < 0) produit.prixVente = typed;
    }

    // Every other line of the product takes from the same stock, whatever its packaging.
    qint64 other = 0;
    for (int i = 0; i < int(lines.size()); ++i) {
        if (i == found || !lines[size_t(i)].isMap()) continue;
        const docdb::Map l = lines[size_t(i)].toMap();
        if (productId(l) == produit.id && packagingId(l) != packId) other += baseUnits(l);
    }
    const qint64 units = Panier::unitesParConditionnement(pack);
    const auto refuse = [&](qint64 wanted) { return produit.suivreStock && wanted > produit.stock; };
    const auto shortage = [&]() {
        if (change.restore) throw std::runtime_error(kStockShortage.toStdString());
        hooks_.errorToast(T(QStringLiteral("insufficient_stock_title")), T(QStringLiteral("insufficient_quantity_stock")));
    };

    if (found < 0) {
        if (!change.add) co_return;
        if (refuse(other + change.quantite * units)) {
            shortage();
            co_return;
        }
        docdb::Map pmap = produit.toJson();
        if (pack.contains(kNote)) pmap.insert(kNote, pack.value(kNote));
        if (pack.contains(kPrixOriginal)) pmap.insert(kPrixOriginal, pack.value(kPrixOriginal));
        lines.push_back(docdb::Map{{kId, packId}, {kProduit, pmap}, {kQuantite, change.quantite}, {kConditionnement, pack}});
    } else {
        docdb::Map& line = lines[size_t(found)].mapRef();
        const qint64 current = line.value(kQuantite).toInt();
        if (change.add) {
            const qint64 next = change.reset ? change.quantite : current + change.quantite;
            if (refuse(next * units + other)) {
                shortage();
                co_return;
            }
            line.insert(kQuantite, next);
        } else if (current - change.quantite <= 0) {
            lines.erase(lines.begin() + found);
            found = -1;
        } else {
            line.insert(kQuantite, current - change.quantite);
        }
        if (found >= 0) {
            docdb::Map& pmap = line[kProduit].mapRef();
            if (pack.contains(kNote)) pmap.insert(kNote, pack.value(kNote));
            if (pack.contains(kPrixOriginal)) pmap.insert(kPrixOriginal, pack.value(kPrixOriginal));
        }
    }
    writeLocalStoreSafe(ctx_.store, key, docdb::Value(std::move(lines)));
    co_await readBack();
    refresh();
}

void SellingController::updateTotal(const QList<Panier>& lines) {
    total_ = 0;
    reduction_ = 0;
    itemCount_ = int(lines.size());
    for (const Panier& line : lines) {
        const qint64 unit = WholesalePrices::calculerPrixVente(line.conditionnement, line.quantite, line.produit, venteEnGros_);
        const qint64 reference = referencePrice(line);
        total_ += unit * line.quantite;
        if (unit < reference &&
            !WholesalePrices::estPrixEnGrosApplique(line.conditionnement, venteEnGros_, unit, line.produit, line.quantite))
            reduction_ += line.quantite * (reference - unit);
    }
    refresh();
    display_.publishCart(venteEnGros_, lines, reduction_, total_);
}

QCoro::Task<void> SellingController::clearCart() {
    if (activeCommande()) {
        hooks_.errorToast(T(QStringLiteral("empty_cart")), T(QStringLiteral("cannot_empty_cart_for_update")));
        co_return;
    }
    if (panier_.empty()) co_return;
    // Asked like every other step that throws work away; no one to ask keeps the cart.
    if (!hooks_.confirm) co_return;
    QPointer<SellingController> alive(this);
    auto ask = hooks_.confirm(T(QStringLiteral("empty_cart")), T(QStringLiteral("empty_cart_confirmation")),
                              T(QStringLiteral("empty")), T(QStringLiteral("cancel")));
    const bool ok = co_await ask;
    if (!ok || !alive) co_return;
    co_await Panier::empty();
    editingDismissed_ = true;
    clearEditingSession();
    co_await readBack();
    refresh();
}

QCoro::Task<void> SellingController::cancelEditingCommande() {
    const auto order = activeCommande();
    if (!order || !hooks_.confirm) co_return;
    const QString text = trParams(QStringLiteral("cancel_editing_message"),
                                  {{QStringLiteral("type"), T(order->proFormat ? QStringLiteral("proforma_label")
                                                                               : QStringLiteral("invoice_label"))},
                                   {QStringLiteral("number"), order->numeroCommande}});
    const bool ok = co_await hooks_.confirm(T(QStringLiteral("cancel_editing_title")), text,
                                            T(QStringLiteral("cancel_editing_confirm")), T(QStringLiteral("keep_editing")));
    if (!ok) co_return;
    editingDismissed_ = true;
    clearEditingSession();
    co_await Panier::empty();
    co_await readBack();
    refresh();
}

QCoro::Task<void> SellingController::setComment(Panier line, QString note) {
    co_await LocalPanier::updatePanierNote(note, line.produit);
    co_await readBack();
    refresh();
    hooks_.successToast(T(QStringLiteral("operation_successful")), T(QStringLiteral("note_updated_success")));
}

QCoro::Task<void> SellingController::editCartItemPrice(Panier line) {
    const qint64 amount =
        co_await neighbours_.checkout.keyPad(T(QStringLiteral("edit_price")), true, args_.boutique.devise);
    const bool several = line.produit.value(kConditionnements).toArray().size() >= 2;
    const qint64 current = several ? WholesalePrices::prixVenteNormal(line.conditionnement, line.produit)
                                   : line.produit.value(kPrixVente).toInt();
    if (amount <= 0 || (!args_.boutique.smallPrice && amount <= current)) co_return;
    if (!several) {
        co_await LocalPanier::updatePanierItem(amount, line.produit.value(kId).toString());
    } else {
        // With several packagings the line's own packaging sets its price: the change goes there.
        const QString key = LocalKeys::panier(LocalPanier::currentUserId());
        docdb::Array lines = ctx_.store.read(key).toArray();
        for (docdb::Value& v : lines) {
            if (!v.isMap() || packagingId(v.toMap()) != line.conditionnement.value(kId).toString()) continue;
            docdb::Map& l = v.mapRef();
            docdb::Map& pmap = l[kProduit].mapRef();
            if (!pmap.contains(kPrixOriginal))
                pmap.insert(kPrixOriginal, WholesalePrices::prixVenteNormal(l.value(kConditionnement).toMap(), pmap));
            l[kConditionnement].mapRef().insert(kPrixVente, amount);
        }
        writeLocalStoreSafe(ctx_.store, key, docdb::Value(std::move(lines)));
    }
    co_await readBack();
    refresh();
}

void SellingController::setVenteEnGros(bool on) {
    venteEnGros_ = on;
    updateTotal(panier_);
}

bool SellingController::peutActiverVenteEnGros() const {
    for (const Panier& line : panier_)
        if (line.produit.contains(kPrixGros) || line.conditionnement.contains(kPrixGros)) return true;
    return search_.list().anyWholesalePrice();
}

qint64 SellingController::calculerPrixReel(const Produit& produit, qint64 n) const {
    if (n < 1) return produit.prixVente;
    const docdb::Map first = !produit.conditionnements.empty() && produit.conditionnements.front().isMap()
                                 ? produit.conditionnements.front().toMap()
                                 : docdb::Map();
    return WholesalePrices::calculerPrixVente(first, n, produit.toJson(), venteEnGros_);
}

qint64 SellingController::cartQuantityFor(const Produit& produit) const {
    qint64 n = 0;
    for (const Panier& line : panier_)
        if (line.produit.value(kId).toString() == produit.id) n += line.quantite;
    return n;
}

QString SellingController::cartItemTitle(const Panier& line) const {
    const QString nom = line.produit.value(kNom).toString();
    if (line.produit.value(kConditionnements).toArray().size() < 2) return nom;
    return nom + QStringLiteral(" (") + line.conditionnement.value(kNom).toString() + QLatin1Char(')');
}

QString SellingController::cartLineTotal(const Panier& line) const {
    const qint64 unit = WholesalePrices::calculerPrixVente(line.conditionnement, line.quantite, line.produit, venteEnGros_);
    return Money::moneyFormat(docdb::Value(unit * line.quantite), args_.boutique.devise, false);
}

QCoro::Task<void> SellingController::onProductTap(Produit produit) {
    if (produit.conditionnements.size() < 2) {
        const docdb::Map pack = produit.primaryConditionnement();
        co_await addOrRemoveItemInCart(std::move(produit), pack);
        co_return;
    }
    co_await selectStockItem(std::move(produit));
}

QCoro::Task<void> SellingController::selectStockItem(Produit produit) {
    if (!hooks_.chooseAction) co_return;
    QStringList labels;
    std::vector<docdb::Map> packs;
    const QString devise = args_.boutique.devise;
    for (const docdb::Value& v : produit.conditionnements) {
        if (!v.isMap()) continue;
        const docdb::Map c = v.toMap();
        QString label = c.value(kNom).toString() + QLatin1Char(' ');
        if (c.contains(kPrixVente)) label += QStringLiteral(": ") + Money::moneyFormat(c.value(kPrixVente), devise);
        if (c.contains(kPrixGros) && c.contains(kSeuilGros))
            label += QStringLiteral(" (") + T(QStringLiteral("wholesale_label")) + QStringLiteral(": ") +
                     Money::moneyFormat(c.value(kPrixGros), devise) + QLatin1Char(' ') + T(QStringLiteral("from_quantity")) +
                     QLatin1Char(' ') + QString::number(c.value(kSeuilGros).toInt()) + QLatin1Char(')');
        labels << label;
        packs.push_back(c);
    }
    const auto chosen = co_await hooks_.chooseAction(produit.nom, labels);
    if (!chosen || *chosen < 0 || *chosen >= int(packs.size())) co_return;
    co_await addOrRemoveItemInCart(std::move(produit), packs[size_t(*chosen)]);
}
