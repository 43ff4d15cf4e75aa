#pragma once

#include "catalogue/produit.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <vector>

class SessionUserSource;

// What the barcode sheets ask the person; the sheet answers with its dialog, tests with a script.
class CategorieBarcodesPorts {
public:
    virtual ~CategorieBarcodesPorts() = default;
    virtual QCoro::Task<bool> confirm(QString title, QString message) = 0;
};

// The products of a category with their codes, as the scanner and the management sheets show
// them: the product shown (the scanner's), and the removal of one code, which also leaves the
// record held here. Codes added by the reader are written only, never added here.
class CategorieBarcodesState : public QObject {
    Q_OBJECT
public:
    CategorieBarcodesState(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, std::vector<Produit> products, Boutique shop, CategorieBarcodesPorts& ports,
                           QObject* parent = nullptr);

    const std::vector<Produit>& products() const { return products_; }
    const Boutique& shop() const { return shop_; }
    const docdb::Database& db() const { return db_; }
    WriteGuardService& guard() const { return guard_; }
    const SessionUserSource& session() const { return session_; }
    int count() const { return int(products_.size()); }
    int currentIndex() const { return index_; }
    bool canPrevious() const { return index_ > 0; }
    bool canNext() const { return index_ < count() - 1; }
    void next();
    void previous();
    // The badge: "n définis" / "1 code" in the count's number, "none" without codes.
    static QString badgeText(const Produit& p, const QString& key);

    // Asks first; on "yes" the array removal of that code, then the toast. False when not removed.
    QCoro::Task<bool> removeBarcode(QString productId, QString code);
    // The same, run on from a tap.
    void startRemoval(const QString& productId, const QString& code);

signals:
    void changed();
    void toast(bool success, const QString& message, const QString& title);

private:
    std::vector<Produit> products_;
    const SessionUserSource& session_;
    docdb::Database db_;
    WriteGuardService& guard_;
    Boutique shop_;
    CategorieBarcodesPorts& ports_;
    int index_ = 0;
};
