#pragma once

#include "orders/commande.h"
#include "orders/retour_defectueux.h"
#include "session/boutique.h"
#include "stock_control/retour_defectueux_sources.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

// The defective-return sheet of one order without widgets: the products still returnable, the
// chosen product, quantity, reason, compensation and comment, the value, and the recording
// through the returns' service. The sheet draws it and hands the recorded return back.
class RetourDefectueuxSheetState : public QObject {
    Q_OBJECT
public:
    RetourDefectueuxSheetState(RetourDefectueuxSources sources, Commande commande, Boutique shop, QObject* parent = nullptr);

    const Commande& commande() const { return commande_; }
    const Boutique& shop() const { return shop_; }

    // Reads the returnable products; selects the first with something left, else shows the
    // banner "retour_def_none_left" (the load's failure text when it failed). Once per opening.
    QCoro::Task<void> load();

    bool loading() const { return loading_; }
    bool submitting() const { return submitting_; }
    // The banner alone stands in the form's place.
    bool showsBanner() const { return !loading_ && error_.has_value() && !selected_; }
    bool showsForm() const { return !loading_ && selected_.has_value(); }
    const std::optional<QString>& error() const { return error_; }

    const std::vector<RetourLigneDisponible>& lignes() const { return lignes_; }
    std::optional<size_t> selectedIndex() const { return selected_; }
    const RetourLigneDisponible* selected() const { return selected_ ? &lignes_[*selected_] : nullptr; }
    // A product with something left becomes the chosen one at quantity 1; the reason, the
    // compensation and the comment stay. Any other index does nothing.
    void select(size_t index);

    qint64 quantite() const { return quantite_; }
    bool canDecrease() const { return selected_ && quantite_ >= 2; }
    bool canIncrease() const { return selected_ && quantite_ < selected()->restante(); }
    void decrease();
    void increase();

    MotifRetourDefectueux motif() const { return motif_; }
    void setMotif(MotifRetourDefectueux motif);
    CompensationRetourDefectueux compensation() const { return compensation_; }
    void setCompensation(CompensationRetourDefectueux compensation);
    const QString& commentaire() const { return commentaire_; }
    void setCommentaire(const QString& text);

    // The gross value of the chosen quantity, 0 without a product; and as the shop shows money.
    qint64 montant() const;
    QString montantText() const;

    struct Outcome {
        enum class Kind { ignored, recorded, refused, closed };
        Kind kind = Kind::ignored;
        std::optional<RetourDefectueux> retour;
        QString error;  // refused: the text to show
    };
    // Records the return once: ignored without a product or while one records; closed when the
    // state was deleted meanwhile (the recording still ran to its end). A refusal keeps every
    // choice for another try.
    QCoro::Task<Outcome> submit();

    // The success toast's text for a recorded return.
    static QString successText(const RetourDefectueux& retour, const Boutique& shop);
    // A failure's text as a person reads it: without a leading "Exception: ".
    static QString failureText(const std::exception& e);

signals:
    void changed();

private:
    RetourDefectueuxSources sources_;
    Commande commande_;
    Boutique shop_;
    bool loading_ = true;
    bool loaded_ = false;
    bool submitting_ = false;
    std::optional<QString> error_;
    std::vector<RetourLigneDisponible> lignes_;
    std::optional<size_t> selected_;
    qint64 quantite_ = 1;
    MotifRetourDefectueux motif_ = MotifRetourDefectueux::defautUsine;
    CompensationRetourDefectueux compensation_ = CompensationRetourDefectueux::echange;
    QString commentaire_;
};
