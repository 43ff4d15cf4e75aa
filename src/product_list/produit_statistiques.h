#pragma once

#include "catalogue/produit.h"
#include "docdb/database.h"
#include "catalogue/produit_walk.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// A figure of the product list's strip: its translated title, the text shown and its icon.
struct ProduitFigure {
    QString titre;
    QString value;
    QString icon;
    friend bool operator==(const ProduitFigure&, const ProduitFigure&) = default;
};

// The stock figures of the products the list's filters select: how many, and the stock's sale
// and purchase values over the products that track their stock.
namespace ProduitStatistiques {

struct Request {
    docdb::Query query;  // the list's query
    Boutique shop;
    bool cashier = false;   // one figure, the count
    bool pressing = false;  // one figure while the count aggregate answers
    // What the list keeps of the query's answer; none keeps all. The count is then the
    // products kept, never the query's.
    std::function<bool(const Produit&)> kept;
    // Each read waits for it: the figures never hold up the list's own answer.
    ProduitWalk::GiveWay giveWay;
};

struct Sums {
    qint64 count = 0;
    qint64 sale = 0;
    qint64 purchase = 0;
    // A product that does not track its stock counts, and adds no value.
    void add(const Produit& p);
};

// The figures, or none when superseded() turned true on the way (the walk is then abandoned).
// The count aggregate is asked first; a cashier or a pressing shop it answers reads no
// document. A failed read reaches the caller.
QCoro::Task<std::optional<std::vector<ProduitFigure>>> load(WriteGuardService& guard, Request r,
                                                            std::function<bool()> superseded = {});

// The strip's figures: "total_articles" alone, or with "total_sale_value" and
// "total_purchase_value" in the shop's currency.
std::vector<ProduitFigure> figures(const Sums& sums, const Boutique& shop, bool countOnly);

}  // namespace ProduitStatistiques
