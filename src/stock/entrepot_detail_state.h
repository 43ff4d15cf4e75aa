#pragma once

#include "session/boutique.h"
#include "stock/entrepot.h"
#include "stock/entrepot_figures.h"
#include "stock/stock_sources.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

// The summary sheet of one warehouse without its widgets: its information, its figures for
// the shop and the actions the user may take, each handed back to the warehouses screen.
class EntrepotDetailState : public QObject {
    Q_OBJECT
public:
    enum class Action { Stock, AddStock, Transfer, Edit, Delete };
    struct Handlers {
        std::function<void()> stock, addStock, transfer, edit, remove;
    };

    EntrepotDetailState(StockSources sources, Boutique shop, Entrepot entrepot, Handlers handlers, QObject* parent = nullptr);

    const Entrepot& entrepot() const { return entrepot_; }
    bool shared() const { return entrepot_.boutiqueIds.size() > 1; }
    // The address line, none without an address.
    std::optional<QString> address() const;
    // The linked shops' names, else their count ("2 boutiques").
    QString linkedShopsText() const;
    // In order, those the user's rights allow; asked afresh each time.
    QList<Action> actions() const;
    static QString labelKey(Action action);

    EntrepotFigures& figures() { return *figures_; }
    // Closes the sheet first, then runs the action on the screen.
    void trigger(Action action);

signals:
    void closeRequested();

private:
    StockSources sources_;
    Boutique shop_;
    Entrepot entrepot_;
    Handlers handlers_;
    EntrepotFigures* figures_;
};
