/*
 * Turns the order figures into the order screen's cards, in display order. build picks the cards
 * from the view's flags and hangs the cash balance and the profit behind the invoiced and paid
 * cards. It gives out the filter toggles last and by position, so changing the order of the pushes
 * would move them to other cards. card fills in the texts and, where asked, the dollar and euro
 * values.
 */
#include "order_management/order_stat_card.h"

#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/money.h"

namespace {

using Kind = OrderStatCard::Kind;

OrderStatCard card(Kind kind, const QString& key, qint64 amount, const Boutique& shop, bool converted = false) {
    OrderStatCard c;
    c.kind = kind;
    c.titre = AppTranslations::tr(key);
    c.amount = amount;
    c.value = Money::moneyFormat(docdb::Value(amount), shop.devise);
    c.converted = converted;
    if (converted) {
        // A rate that cannot be parsed counts as 0, and the card still stays marked as converted.
        const auto rate = [](const docdb::Value& v) {
            const auto t = Money::parseTaux(v);
            return t ? t->toDouble() : 0.0;
        };
        c.us = Money::convertGnfToCurrency(amount, rate(shop.tauxUs));
        c.euro = Money::convertGnfToCurrency(amount, rate(shop.tauxEuro));
    }
    return c;
}

}  // namespace

std::vector<OrderStatCard> OrderStatCard::build(const OrderStatsFigures& f, const View& v) {
    const Boutique& shop = v.shop;
    const bool cargoOrPressing = v.cargo || v.pressing;
    // An archive's figures keep the discount in a hospitality shop.
    const bool discountShown = !cargoOrPressing && (v.archive || !v.hospitality);
    std::vector<OrderStatCard> cards;
    OrderStatCard invoiced = card(Kind::invoiced, QStringLiteral("total_invoiced"), f.invoiced, shop);
    // Pro format ends here with one or two cards, without backs or toggles.
    if (v.proFormat) {
        cards.push_back(invoiced);
        if (discountShown) cards.push_back(card(Kind::discount, QStringLiteral("discount"), f.discount, shop));
        return cards;
    }
    // A negative cash total is shown as 0: -2000 gives 0, 3000 stays 3000.
    if (!v.archive && v.voirSolde)
        invoiced.back = std::make_shared<OrderStatCard>(
            card(Kind::cashBalance, QStringLiteral("cash_balance"), std::max<qint64>(0, f.cashTotal), shop));
    // The list takes a copy, so the back has to be set before this push.
    cards.push_back(invoiced);

    OrderStatCard paid = card(Kind::paid, QStringLiteral("total_paid"), f.paid, shop, true);
    // Replaces the title set by card with one that follows the number of payments counted.
    paid.titre = CountText::tr(QStringLiteral("total_paid"), f.paidCount);
    if (!cargoOrPressing && v.voirBenefices)
        paid.back = std::make_shared<OrderStatCard>(card(Kind::profit, QStringLiteral("profit"), f.profit, shop, true));
    cards.push_back(paid);

    cards.push_back(card(Kind::credit, v.hospitality ? QStringLiteral("amount_due") : QStringLiteral("credit"), f.credit, shop));
    if (discountShown) cards.push_back(card(Kind::discount, QStringLiteral("discount"), f.discount, shop));
    if (!v.archive && v.caissierChosen && shop.commission && v.voirBenefices)
        cards.push_back(card(Kind::cashierMargin, QStringLiteral("cashier_margin"), f.cashierMargin, shop, true));

    // The third and fourth cards switch the credit and discount filters, unless they carry a
    // conversion (the cashier's margin where there is no discount card).
    if (cards.size() > 2 && !cards[2].converted) {
        cards[2].toggle = Toggle::creditOnly;
        cards[2].active = v.creditOnly;
    }
    if (cards.size() > 3 && !cards[3].converted) {
        cards[3].toggle = Toggle::remiseOnly;
        cards[3].active = v.remiseOnly;
    }
    return cards;
}
