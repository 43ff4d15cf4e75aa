#pragma once

#include "catalogue/produit.h"
#include "docdb/value.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

// What the transfer and stock-in wizards share: their toasts and replies, and the quantity
// typed per product (kept when a product leaves the selection, so it comes back with it).
struct WizardToast {
    bool error = true;
    QString message;
    QString title;
};

struct WizardReply {
    bool close = false;  // the wizard ends
    std::optional<WizardToast> toast;
};

class WizardQuantities {
public:
    // A text that is no whole number counts as 0.
    static qint64 read(const QString& text);

    bool has(const QString& id) const { return texts_.contains(id); }
    QString text(const QString& id) const { return texts_.value(id); }
    qint64 value(const QString& id) const { return read(texts_.value(id)); }
    void set(const QString& id, const QString& text) { texts_.insert(id, text); }
    void set(const QString& id, qint64 value) { texts_.insert(id, QString::number(value)); }
    // Every product of the selection without an entry starts at "1".
    void enter(const std::vector<Produit>& selection);
    // {"produit": the product, "quantite"} for each product with at least 1, in order.
    docdb::Array lines(const std::vector<Produit>& selection) const;

private:
    QHash<QString, QString> texts_;
};

namespace WizardToasts {
WizardToast emptySelection();  // "must_choose_at_least_one_article", "empty_product_list"
WizardToast error(const QString& message);
WizardToast success(const QString& key);
}  // namespace WizardToasts
