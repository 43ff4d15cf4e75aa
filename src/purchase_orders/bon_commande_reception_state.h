#pragma once

#include "purchase_orders/bon_commande_reception.h"
#include "purchase_orders/purchase_order_sources.h"
#include "purchase_orders/reception_expense_choices.h"
#include "session/boutique.h"
#include "stock/emplacement_stock.h"
#include "suppliers/bon_commande.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The reception sheet of one purchase order, without widgets: the received quantity of each
// line (the ordered one until changed), where the goods go, the expense switch over the
// screen's expense choices, and the reception itself.
class BonCommandeReceptionState : public QObject {
    Q_OBJECT
public:
    // One line as the sheet shows it.
    struct Ligne {
        QString produitId;
        QString nom;
        QString image;
        qint64 commande = 0;  // ordered base units
    };
    // What became of a confirmation: received, or the key of the message shown.
    struct Outcome {
        bool received = false;
        QString errorKey;
    };

    // choices: the opening screen's, kept across its receptions; none: the sheet's own.
    BonCommandeReceptionState(PurchaseOrderSources sources, BonCommande order, Boutique shop,
                              std::shared_ptr<ReceptionExpenseChoices> choices = nullptr,
                              std::optional<LedgerCommitter> committer = std::nullopt, QObject* parent = nullptr);

    const BonCommande& order() const { return order_; }
    const Boutique& shop() const { return shop_; }
    // "Réception du bon " and the number.
    QString title() const;
    const std::vector<Ligne>& lignes() const { return lignes_; }
    // The product's received quantity (the ordered one until changed); none for a product the
    // order does not hold.
    std::optional<qint64> quantite(const QString& produitId) const;
    void setQuantite(const QString& produitId, qint64 quantite);
    // The wide layout's field: a whole number as typed, anything else (an emptied field) 0.
    void setQuantiteText(const QString& produitId, const QString& text);

    const EmplacementStock& destination() const { return destination_; }
    void setDestination(const EmplacementStock& destination);

    bool depenseOn() const { return depenseOn_; }
    void setDepenseOn(bool on);
    const QString& source() const { return choices_->source; }
    void setSource(const QString& source);
    // The three stored sources, in their order, and the key of each one's label.
    static const QStringList& sources();
    static QString sourceLabelKey(const QString& source);
    const std::vector<TypeMouvementCash>& types() const { return choices_->types; }
    const std::optional<QString>& typeId() const { return choices_->typeId; }
    void setTypeId(const QString& id);
    // The shop's types read again; an answer without any leaves the list as it was, a failed
    // read too.
    QCoro::Task<void> loadTypes();
    // A reload's answer, as loadTypes applies it.
    void applyTypes(std::vector<TypeMouvementCash> types);

    // Before the confirmation is asked: the key of what is missing ("select_expense_type").
    std::optional<QString> missingBeforeConfirm() const;
    // "receive_confirm" with the number.
    QString confirmMessage() const;
    // Runs the reception once at a time: a confirmation while one runs answers nothing.
    QCoro::Task<Outcome> receive();
    bool busy() const { return busy_; }

signals:
    void changed();

private:
    ReceptionRequest request() const;

    PurchaseOrderSources s_;
    BonCommande order_;
    Boutique shop_;
    std::shared_ptr<ReceptionExpenseChoices> choices_;
    BonCommandeReception reception_;
    std::vector<Ligne> lignes_;
    QHash<QString, qint64> quantites_;
    EmplacementStock destination_ = EmplacementStock::rayon();
    bool depenseOn_ = false;
    bool busy_ = false;
};
