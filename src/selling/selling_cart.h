#pragma once

#include "catalogue/produit.h"
#include "orders/local_panier.h"
#include "orders/panier.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class CustomerDisplayFeed;
class ProduitSearchList;
namespace platform {
class KeyValueStore;
}

// The cart of one shop's selling screen: its lines as the local cart store holds them, its
// totals and wholesale switch, and the rules of adding, removing and repricing a line. The local
// cart is the only store of the cart; every change writes the lines it changed and reads the
// cart back, decoding again only those. Each new total goes to the customer display.
class SellingCart {
public:
    struct Change {
        bool add = true;
        qint64 quantite = 1;
        bool reset = false;
        bool restore = false;  // a restored order: a stock shortage throws instead of a toast
    };
    // What the cart asks of the window. Each may be left empty: nothing is shown or chosen.
    struct Asks {
        std::function<void(QString title, QString text)> errorToast;
        std::function<void(QString title, QString text)> successToast;
        std::function<QCoro::Task<std::optional<int>>(QString title, QStringList labels)> chooseAction;
        std::function<QCoro::Task<qint64>(QString title, bool money, QString currency)> keyPad;
    };

    // changed: told after every change of the lines or totals (the screen redraws).
    SellingCart(Boutique shop, platform::KeyValueStore& store, const CustomerDisplayFeed& display,
                const ProduitSearchList& products, Asks asks, std::function<void()> changed);

    const QList<Panier>& lines() const { return read_.lines; }
    qint64 total() const { return total_; }
    qint64 reduction() const { return reduction_; }
    int itemCount() const { return itemCount_; }
    bool venteEnGros() const { return venteEnGros_; }
    // The local store the cart lives in.
    platform::KeyValueStore& store() const { return store_; }

    QCoro::Task<void> addOrRemove(Produit produit, docdb::Map conditionnement, Change change);
    // The packaging sheet for a product with several; straight into the cart otherwise.
    QCoro::Task<void> onProductTap(Produit produit);
    QCoro::Task<void> selectStockItem(Produit produit);
    QCoro::Task<void> setComment(Panier line, QString note);
    QCoro::Task<void> editPrice(Panier line);

    // Reads the local cart again and totals it.
    QCoro::Task<void> readBack();
    // Totals the lines given and tells the customer display.
    void setLines(QList<Panier> lines);
    // The lines left after a sale whose thank-you the display keeps: the count is told, the
    // total reads 0, nothing is published.
    void setLinesAfterSale(QList<Panier> lines);
    void setVenteEnGros(bool on);
    // A restored order's switch, totalled by the read back that follows.
    void restoreVenteEnGros(bool on) { venteEnGros_ = on; }

    bool peutActiverVenteEnGros() const;
    qint64 calculerPrixReel(const Produit& produit, qint64 n) const;
    qint64 quantityFor(const Produit& produit) const;
    QString itemTitle(const Panier& line) const;
    QString lineTotal(const Panier& line) const;

private:
    QCoro::Task<void> update(Change change, Produit produit, docdb::Map conditionnement);
    void retotal();
    // Totals the lines and tells the screen and the customer display.
    void published();

    Boutique shop_;
    platform::KeyValueStore& store_;
    const CustomerDisplayFeed& display_;
    const ProduitSearchList& products_;
    Asks asks_;
    std::function<void()> changed_;

    // The lines, and when they were read from the local cart, the values they came from.
    LocalPanier::Lecture read_;
    qint64 total_ = 0;
    qint64 reduction_ = 0;
    int itemCount_ = 0;
    bool venteEnGros_ = false;
};
