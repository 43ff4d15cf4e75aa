/*
 * Turns the checkout page's state into what the screen displays: translation keys, finished texts,
 * flags and small structs. It keeps nothing between calls and changes nothing on the page, so the
 * screen has to ask again after the page changes. The kind of shop decides the app bar and the
 * banner, while the user's role and the pro forma flag decide which actions and summary lines
 * appear. Amounts come from the page and its calculator and are formatted in the shop's currency.
 */
#include "checkout/paiement_page_view.h"

#include "catalogue/conditionnement_keys.h"
#include "catalogue/produit_keys.h"
#include "catalogue/wholesale_prices.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "orders/boutique_cargo.h"
#include "orders/boutique_pressing.h"
#include "orders/commande_keys.h"
#include "sale/paiement_page_rules.h"

namespace PaiementPageView {

namespace {

QString money(const PaiementPageState& page, qint64 amount, bool symbol = true) {
    return Money::moneyFormat(docdb::Value(amount), page.devise(), symbol);
}

// No user record gives false, so the limits placed on this role do not apply then.
bool commerciale(const std::optional<Utilisateur>& user) { return user && user->isCommerciale(); }

// The date helpers used below are given text, so dates are turned into ISO form first.
QString iso(const QDateTime& dt) { return dt.toString(Qt::ISODateWithMs); }

}  // namespace

// Cargo is tested first and wins if a shop answers to both.
Special special(const Boutique& shop) {
    if (BoutiqueCargo::isCargoBoutique(shop)) return Special::cargo;
    if (BoutiquePressing::isPressingBoutique(shop)) return Special::pressing;
    return Special::none;
}

AppBar appBar(const PaiementPageState& page, const std::optional<Utilisateur>& user) {
    AppBar bar;
    // There is no default case, so a new kind of shop needs its own title here.
    switch (special(page.args().boutique)) {
    case Special::none: bar.titleKey = QStringLiteral("back_to_cash"); break;
    case Special::cargo:
        bar.titleKey = QStringLiteral("cargo_checkout_title");
        bar.subtitleKey = QStringLiteral("cargo_checkout_subtitle");
        break;
    case Special::pressing:
        bar.titleKey = QStringLiteral("pressing_checkout_title");
        bar.subtitleKey = QStringLiteral("pressing_checkout_subtitle");
        break;
    }
    // A voucher belongs to a customer, so the button needs one. It is disabled during a save,
    // since the save is what moves voucher balances.
    bar.voucher = page.client().has_value();
    bar.voucherEnabled = !page.isSaving();
    // No signed-in user record at all is no role either.
    bar.invoiceDate = !user || user->isAdmin();
    return bar;
}

// At a rate of 0 the switch would change no amount.
bool showsVatSwitch(const PaiementPageState& page) { return page.tauxTva() > 0; }

// A message needs someone to receive it and a sender name; a name made only of spaces counts as
// none. A pro forma does not offer the switch.
bool showsSmsSwitch(const PaiementPageState& page) {
    const auto& sender = page.currentBoutique().senderName;
    return !page.args().proformat && page.client() && sender && !sender->trimmed().isEmpty();
}

QString vatSwitchLabel(const PaiementPageState& page) {
    return trParams(QStringLiteral("apply_vat"), {{QStringLiteral("tva"), PaiementPageRules::tauxPercentText(page.tauxTva())}});
}

QString vatSwitchHint(const PaiementPageState& page) {
    // Counts cart lines, not units: with three lines of which only one is taxed, at quantity 5,
    // the hint says 1 out of 3.
    qsizetype taxed = 0;
    for (const Panier& line : page.panier())
        if (WholesalePrices::LinePricing::read(line.conditionnement, line.produit).tva) ++taxed;
    // Zero has its own message, telling the cashier that the switch would have no product to act
    // on.
    if (taxed == 0) return AppTranslations::tr(QStringLiteral("apply_vat_no_product"));
    return CountText::trParams(QStringLiteral("apply_vat_products"), QStringLiteral("count"), taxed,
                               {{QStringLiteral("total"), QString::number(page.panier().size())}});
}

// The order of the pushes is the order of the result. Every line but the final amount carries its
// figure inside the text; the final one has it in a field of its own.
std::vector<SummaryLine> summaryLines(const PaiementPageState& page) {
    using K = SummaryLine::Kind;
    std::vector<SummaryLine> out;
    const bool proforma = page.args().proformat;
    const PaiementCalculator& calc = page.calculator();
    if (page.dateCommande())
        out.push_back({K::invoiceDate,
                       trParams(QStringLiteral("new_invoice_date"), {{QStringLiteral("date"), Dates::dateFormat(iso(*page.dateCommande()))}}),
                       {}, true});
    out.push_back({K::totalHt, trParams(QStringLiteral("total_ht_label"), {{QStringLiteral("amount"), money(page, calc.montantHt)}}), {}, false});
    // A pro forma leaves out the wholesale and discount lines and still shows the total before tax
    // and the final amount.
    if (!proforma && calc.enGros)
        out.push_back({K::wholesale,
                       AppTranslations::tr(QStringLiteral("wholesale_order")) + QStringLiteral(" · ") +
                           trParams(QStringLiteral("savings"), {{QStringLiteral("amount"), money(page, calc.economieGros)}}),
                       {}, false});
    if (!proforma && page.reduction() > 0) {
        const bool coupon = page.reductionSource() == CommandeKeys::sourceCoupon;
        // A coupon whose code is unknown gets the plain discount label. This can happen after
        // loadData, which restores the source of a discount but not the coupon's code.
        const QString text =
            coupon && page.couponCode()
                ? trParams(QStringLiteral("coupon_applied_label"),
                           {{QStringLiteral("code"), *page.couponCode()}, {QStringLiteral("amount"), money(page, page.reduction())}})
                : trParams(QStringLiteral("discount_label"), {{QStringLiteral("amount"), money(page, page.reduction())}});
        out.push_back({K::discount, text, {}, coupon});
    }
    // With the switch on but nothing taxed in the cart, the amount is 0 and no line is shown.
    if (page.appliquerTva() && page.montantTva() > 0)
        out.push_back({K::vat,
                       trParams(QStringLiteral("tva_amount"), {{QStringLiteral("tva"), PaiementPageRules::tauxPercentText(page.tauxTva())},
                                                               {QStringLiteral("amount"), money(page, calc.montantTva)}}),
                       {}, false});
    out.push_back({K::finalAmount, AppTranslations::tr(QStringLiteral("final_amount")), money(page, calc.montantTtc), false});
    return out;
}

// The pay action is decided before the discount source is looked at, so a cart with changed prices
// can still be paid.
std::vector<Action> actions(const PaiementPageState& page, const std::optional<Utilisateur>& user) {
    std::vector<Action> out;
    if (page.args().proformat) return out;
    if (!commerciale(user)) out.push_back({QStringLiteral("pay"), true, true});
    // Changed prices already count as the discount in force, and a new one would replace it, so
    // neither discount nor coupon is offered.
    if (page.reductionSource() == CommandeKeys::sourcePrixModifie) return out;
    // With a coupon in force the discount action's last flag is false, while the coupon action is
    // unaffected.
    out.push_back({QStringLiteral("discount"), false, page.reductionSource() != CommandeKeys::sourceCoupon});
    out.push_back({QStringLiteral("coupon"), true, true});
    return out;
}

QString saveButtonKey(const PaiementPageState& page, const std::optional<Utilisateur>& user) {
    // The role comes first: this user gets the draft label even on a pro forma.
    if (commerciale(user)) return QStringLiteral("save_as_draft");
    return page.args().proformat ? QStringLiteral("save_invoice") : QStringLiteral("save_order");
}

QString cartItemTitle(const docdb::Map& produit, const docdb::Map& conditionnement) {
    const QString nom = produit.value(ProduitKeys::nom).toString();
    const docdb::Value packs = produit.value(ProduitKeys::conditionnements);
    // The packaging is named only when the product has at least two. A product "Eau" sold by
    // "Carton" shows as "Eau (Carton)", or as "Eau" when that is its only packaging.
    if (packs.isArray() && packs.toArray().size() >= 2)
        return nom + QStringLiteral(" (") + conditionnement.value(ConditionnementKeys::nom).toString() + QStringLiteral(")");
    return nom;
}

CartLine cartLine(const PaiementPageState& page, const Panier& line) {
    CartLine out;
    // The unit price comes from the page's own calculator rather than straight from the product,
    // as it depends on the packaging and the quantity.
    const qint64 unit = page.calculator().calculerPrixVente(line.conditionnement, line.quantite, line.produit);
    const std::optional<qint64> gros = WholesalePrices::prixGrosAtteint(line.produit, line.quantite);
    const qint64 prixVente = Money::truncate(line.produit.value(ProduitKeys::prixVente).toDouble());
    out.title = cartItemTitle(line.produit, line.conditionnement);
    out.quantity = QStringLiteral("x") + QString::number(line.quantite);
    // Reaching the wholesale quantity is not enough: the price charged must be the wholesale one.
    // With a list price of 1000 and a wholesale price of 800 reached at 12 units, a unit price of
    // 800 sets this flag, strikes out 1000 and totals 9600. A unit price of 900 strikes out 1000
    // without the flag.
    out.gros = gros && unit == *gros;
    out.unitPrice = money(page, unit, false);
    if (gros && unit < prixVente) out.struckPrice = money(page, prixVente, false);
    out.lineTotal = money(page, unit * line.quantite, false);
    out.image = line.produit.value(ProduitKeys::image).toString();
    const QString nom = line.produit.value(ProduitKeys::nom).toString();
    // A product without a name still gets a character to display.
    out.initial = nom.isEmpty() ? QLatin1Char('?') : nom.at(0).toUpper();
    return out;
}

QString customerCardTitleKey(const Boutique& shop) {
    return BoutiqueCargo::isCargoBoutique(shop) ? QStringLiteral("cargo_section_client") : QStringLiteral("select_client");
}

bool pickerAllowsCargoRecipient(const Boutique& shop) { return !BoutiqueCargo::isCargoBoutique(shop); }

QString customerInitial(const QString& nom) { return nom.isEmpty() ? QStringLiteral("?") : nom.left(1).toUpper(); }

// Only a delivery company needs a recipient. The test is whether a recipient phone is present on
// the customer, not what it contains.
Pick pick(const Boutique& shop, const Customer& customer) {
    if (shop.boutiqueType() != BoutiqueType::entrepriseLivraison) return Pick::choose;
    return customer.telephoneDestinataire ? Pick::confirmRecipient : Pick::chooseThenRecipientSheet;
}

std::optional<Banner> banner(const PaiementPageState& page) {
    if (special(page.args().boutique) == Special::none) return std::nullopt;
    Banner b;
    // This is the full total with tax, not the rest to pay.
    b.amount = money(page, page.calculator().montantTtc);
    // An empty cart leaves the count unset instead of showing 0.
    if (!page.panier().isEmpty()) b.lines = int(page.panier().size());
    return b;
}

// Until a pickup date is chosen, the button shows its prompt text.
QString pickupButtonText(const PaiementPageState& page) {
    if (const auto& d = page.dateRecuperationPrevue()) return Dates::formatDateTime(iso(*d));
    return AppTranslations::tr(QStringLiteral("pressing_pickup_date"));
}

}  // namespace PaiementPageView
