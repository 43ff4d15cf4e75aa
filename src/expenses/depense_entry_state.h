#pragma once

#include "cash/cash_device.h"
#include "expenses/depense.h"
#include "expenses/depense_service.h"
#include "expenses/type_mouvement_cash.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class TypeMouvementCashService;

// What the person typed and chose in one opening of a form.
struct DepenseEntryValues {
    QString source;         // the expense's; a cash entry is always from the till
    QString montant;        // the amount's text as the money field shows it
    QString nom;            // the payee of an expense, the payer of a cash entry
    QString moyenPaiement;  // none chosen: empty
    QString noCheque;
    QString typeId;  // the expense's type; empty: the shop's "Autre"
    QString description;
};

// One opening of the expense wizard (two steps) or of the cash entry form, new or editing a
// stored entry: the values, the step, the picked receipt, the checks in their order and the
// save through the one writer, with its outcome for the sheet to show.
class DepenseEntryState {
public:
    enum class Kind { sortie, entree };

    struct Outcome {
        enum class Status {
            saved,              // written: the sheet closes with the success message
            invalidAmount,      // the sheet stays, with the "invalid_amount" dialog
            insufficientFunds,  // the sheet closes, then the balance dialog
            sessionClosed,      // the session closed while the sheet was open: it stays, values kept
            refused             // the error's text; the sheet stays
        };
        Status status = Status::refused;
        QString titleKey;
        QString message;  // translated, ready to show
        QString id;       // the entry written
        bool closesSheet() const { return status == Status::saved || status == Status::insufficientFunds; }
    };

    static const QStringList& sources();
    static const QStringList& moyensPaiement();
    // The translation key of a stored value; a value outside the lists is shown as it is.
    static QString sourceLabel(const QString& value);
    static QString moyenPaiementLabel(const QString& value);

    // Every form needs this device's open session of today, whatever the source.
    static bool mayOpen(const Boutique& shop, const CashDevice& device);

    DepenseEntryState(Kind kind, CashDevice device, DepenseService& service, TypeMouvementCashService& types, Boutique shop,
                      std::optional<Depense> editing = std::nullopt);

    Kind kind() const { return kind_; }
    bool editing() const { return editing_.has_value(); }
    const std::optional<Depense>& entry() const { return editing_; }
    const Boutique& shop() const { return shop_; }
    QString titleKey() const;
    QString savedKey() const;

    DepenseEntryValues values;
    bool showsChequeField() const;

    // ---- The wizard's steps ----
    int step() const { return step_; }
    // The first failing check of the first step ("expense_select_source", "expense_enter_amount",
    // "expense_enter_check", "expense_amount_positive"), empty when it passes.
    QString basicCheck() const;
    // To the second step when the first passes; else the failing check's key.
    QString next();
    void previous() { step_ = 0; }

    // The typed amount in the stored unit of the shop's currency; none when unreadable.
    std::optional<qint64> amount() const;

    // ---- The receipt ----
    const std::optional<JustificatifPhoto>& receipt() const { return receipt_; }
    void setReceipt(JustificatifPhoto photo) { receipt_ = std::move(photo); }
    void clearReceipt() { receipt_.reset(); }
    // The stored receipt of the entry being edited, shown while no new one was picked.
    std::optional<QString> storedReceipt() const;

    // The shop's types, as the type field read them last.
    std::vector<TypeMouvementCash> types;
    QCoro::Task<void> loadTypes();

    // Checks, builds the document (or the edit's patch) and writes it. The state must outlive
    // the task: the sheet holds it shared.
    static QCoro::Task<Outcome> submit(std::shared_ptr<DepenseEntryState> self);

    // The document of a new entry of this amount and type (an expense's).
    docdb::Map document(qint64 montant, const std::optional<TypeMouvementCash>& type) const;
    // The stored keys an edit changes.
    docdb::Map patch(qint64 montant, const std::optional<TypeMouvementCash>& type) const;

private:
    QString money(qint64 amount) const;
    // What the entry would take out of the till beyond what it took already.
    qint64 tillIncrease(qint64 montant) const;
    QCoro::Task<std::optional<TypeMouvementCash>> chosenType();

    Kind kind_;
    CashDevice device_;
    DepenseService& service_;
    TypeMouvementCashService& typeService_;
    Boutique shop_;
    std::optional<Depense> editing_;
    int step_ = 0;
    std::optional<JustificatifPhoto> receipt_;
};
