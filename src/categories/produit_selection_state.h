#pragma once

#include "catalogue/produit.h"
#include "catalogue/produit_bulk_writer.h"
#include "categories/categorie_switches.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <vector>

// A selection dialog of the category's actions without its widgets: the ticked products in the
// order they were ticked, the select-all box, and one switch written for just those through
// the bulk product writer.
class ProduitSelectionState : public QObject {
    Q_OBJECT
public:
    ProduitSelectionState(CategorieSwitch which, std::vector<Produit> products, Boutique shop, ProduitBulkWriter writer,
                          QObject* parent = nullptr);

    CategorieSwitch which() const { return which_; }
    const std::vector<Produit>& products() const { return products_; }
    const Boutique& shop() const { return shop_; }
    bool isSelected(const QString& id) const { return selected_.contains(id); }
    const QStringList& selected() const { return selected_; }
    bool selectAll() const { return selectAll_; }
    bool isUpdating() const { return updating_; }
    bool canUpdate() const { return !selected_.isEmpty() && !updating_; }

    void toggle(const QString& id);
    void setSelectAll(bool on);

    // "n articles disponibles", the plural for any number.
    QString availableText() const;
    // "0 article sélectionné", "2 articles sélectionnés".
    QString selectedText() const;
    QString headerLine() const { return CategorieSwitches::selectionLine(which_, shop_); }
    bool valueOf(const Produit& p) const { return CategorieSwitches::valueOf(which_, p); }

    // The switch for the ticked products; on success the dialog closes, then updated().
    QCoro::Task<void> update(bool value);

signals:
    void changed();
    void waitRequested(bool shown);
    void toast(bool success, const QString& message, const QString& title);
    void closeRequested();
    void updated();

private:
    CategorieSwitch which_;
    std::vector<Produit> products_;
    Boutique shop_;
    ProduitBulkWriter writer_;
    QStringList selected_;
    bool selectAll_ = false;
    bool updating_ = false;
};
