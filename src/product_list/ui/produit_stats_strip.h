#pragma once

#include "product_list/produit_statistiques.h"

#include <QWidget>

class ProduitStatsState;
class QHBoxLayout;

// One figure: its title on one line, the value larger under it and its icon at the end, on
// white in a rounded frame.
class ProduitStatCard : public QWidget {
    Q_OBJECT
public:
    explicit ProduitStatCard(ProduitFigure figure, QWidget* parent = nullptr);
    const ProduitFigure& figure() const { return figure_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProduitFigure figure_;
};

// The product list's strip of figures between its filters and its view: a progress while a
// load runs, nothing without figures, a sideways row of 270-wide cards on a phone, else cards
// sharing the width.
class ProduitStatsStrip : public QWidget {
    Q_OBJECT
public:
    explicit ProduitStatsStrip(ProduitStatsState& state, QWidget* parent = nullptr);
    void setMobile(bool mobile);
    QList<ProduitStatCard*> cards() const;

private:
    void rebuild();

    ProduitStatsState& state_;
    bool mobile_ = false;
    QHBoxLayout* layout_;
    QList<ProduitStatCard*> cards_;
};
