#pragma once

#include "suppliers/fournisseur_devise_affichage.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QPainter;
class QPushButton;

// A supplier's balance as the supplier screens show it: green with a check when nothing is
// owed, orange otherwise. The banner and the chip are painted, so a directory delegate draws
// them for every row without a widget per supplier; the widgets below paint the same for a
// screen that holds one supplier.
namespace FournisseurSoldePaint {

inline constexpr int kBannerHeight = 72;
inline constexpr int kChipSpinner = 18;

QColor couleur(const FournisseurSoldeVue& vue);
QString icone(const FournisseurSoldeVue& vue);

// Pending: a light strip with a small spinner. Else the status icon and label, the amount owed
// and, when owing with unpaid documents, their number. Returns the texts as drawn.
QStringList banner(QPainter& p, const QRect& rect, const FournisseurSoldeVue& vue, bool pending, const QString& montant);
// Pending: a spinner of 18. Else a tinted box with the amount (bold) over the status label,
// which breaks onto a second line rather than being cut. Returns the texts as drawn.
QStringList chip(QPainter& p, const QRect& cell, const FournisseurSoldeVue& vue, bool pending, const QString& montant);

}  // namespace FournisseurSoldePaint

// The banner or the chip as a widget of its own; it lists what it drew in "paintedTexts".
class FournisseurSoldeIndicator : public QWidget {
    Q_OBJECT
public:
    enum class Form { banner, chip };
    explicit FournisseurSoldeIndicator(Form form, QWidget* parent = nullptr);
    // A pending load shows the spinner; a finished one without summary shows nothing owed.
    void setSolde(bool pending, const std::optional<FournisseurSolde>& solde, const QString& montantDu);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Form form_;
    bool pending_ = true;
    FournisseurSoldeVue vue_;
    QString montant_;
};
