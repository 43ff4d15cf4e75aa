#pragma once

#include "session/boutique.h"
#include "stock/transfert_boutique.h"
#include "stock_control/transfert_boutique_service.h"
#include "stock_control/transfert_presentation.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>

// One transfer as one of its shops sees it, without widgets: the side, the actions it offers
// (hidden without transfererEntrepot), and the three actions, each ending with a toast's text.
// The record is the one the page's list held; its products' stock is read live, so a move
// since it was made shows.
class TransfertDetailState : public QObject {
    Q_OBJECT
public:
    enum class Action { confirmer, rejeter, annuler };

    TransfertDetailState(StockControlSources sources, TransfertBoutique transfert, Boutique shop,
                         std::optional<LedgerCommitter> committer = std::nullopt, QObject* parent = nullptr);

    const TransfertBoutique& transfert() const { return transfert_; }
    const Boutique& shop() const { return shop_; }
    bool estSource() const;
    TransfertPresentation::Actions actions() const;
    bool busy() const { return busy_; }
    // The lines, each with its product's stock as last read (the copy's until then).
    std::vector<TransfertPresentation::Ligne> lignes() const;
    // Reads the products' stock now; stocksChanged when it is in. A read that fails keeps the copy's.
    QCoro::Task<void> loadStocks();

    // Runs the action; true once it is written (the sheet then closes). The toast follows in done().
    QCoro::Task<bool> run(Action action);

signals:
    void busyChanged(bool busy);
    void stocksChanged();
    // success: "Transfert confirmé avec succès" and its kind; else the prefix and the error's text.
    void done(bool success, const QString& message);

private:
    StockControlSources sources_;
    TransfertBoutique transfert_;
    Boutique shop_;
    TransfertBoutiqueService service_;
    bool busy_ = false;
    QHash<QString, qint64> stocks_;
};
