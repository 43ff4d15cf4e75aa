#pragma once

#include "suppliers/bon_commande.h"

#include <QString>
#include <QWidget>

#include <functional>

// The whole of one purchase order in a sheet: its header with the status, its lines (the
// received quantity once received, orange where short), its amounts, the two print buttons and
// the payments button. The order is the list's copy when it was opened.
class BonCommandeDetailView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> printPdf;
        std::function<void()> printThermal;
        std::function<void()> payments;
    };

    BonCommandeDetailView(const BonCommande& order, const QString& devise, Actions actions, QWidget* parent = nullptr);
};
