#pragma once

#include "order_management/order_stats_figures.h"

#include <QString>

#include <memory>
#include <vector>

// One card of the order screen's figure strip. Its kind says what it is, in every language;
// the paid card may carry the profit and the invoiced card the cash balance on their backs.
struct OrderStatCard {
    enum class Kind { invoiced, paid, credit, discount, cashierMargin, cashBalance, profit };
    enum class Toggle { none, creditOnly, remiseOnly };

    Kind kind = Kind::invoiced;
    QString titre;  // translated
    qint64 amount = 0;
    QString value;  // the amount in the shop's currency
    bool converted = false;  // a dollar and euro line under the value
    double us = 0;
    double euro = 0;
    bool active = false;  // its toggle is on: the border turns green
    Toggle toggle = Toggle::none;
    std::shared_ptr<const OrderStatCard> back;

    // Who looks and where: what decides which cards are shown.
    struct View {
        Boutique shop;  // the screen's: its currency (an archive's old one) and rates
        bool proFormat = false;
        bool archive = false;
        bool cargo = false;
        bool pressing = false;
        bool hospitality = false;
        bool voirSolde = false;
        bool voirBenefices = false;
        bool caissierChosen = false;
        bool creditOnly = false;
        bool remiseOnly = false;
    };
    static std::vector<OrderStatCard> build(const OrderStatsFigures& figures, const View& view);
};
