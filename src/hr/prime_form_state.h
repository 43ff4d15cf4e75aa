#pragma once

#include "hr/hr_request_form_state.h"
#include "hr/prime.h"
#include "hr/prime_service.h"

#include <QStringList>

#include <optional>

// The bonus form without its widgets: for a new bonus an employee, or a bonus to edit (which
// keeps its employee); the kind, the amount in the shop's currency, the year and month, the
// label, the reason, the status and the recurring flag; saved with gererPrimes.
class PrimeFormState : public HrRequestFormState {
    Q_OBJECT
public:
    PrimeFormState(HrSources sources, Boutique shop, std::optional<Prime> existing, QObject* parent = nullptr);

    bool isEdit() const { return existing_.has_value(); }
    const std::optional<Prime>& existing() const { return existing_; }
    // The employee of a bonus being edited stays; only a new bonus picks one.
    bool canPickEmployee() const override { return !isEdit() && HrRequestFormState::canPickEmployee(); }

    TypePrime type() const { return type_; }
    void setType(TypePrime type) { type_ = type; }
    StatutPrime statut() const { return statut_; }
    void setStatut(StatutPrime statut) { statut_ = statut; }
    int year() const { return annee_; }
    void setYear(int year) { annee_ = year; }
    const QString& month() const { return periode_; }
    void setMonth(const QString& month) { periode_ = month; }
    const QString& amountText() const { return amountText_; }
    void setAmountText(const QString& text) { amountText_ = text; }
    const QString& libelle() const { return libelle_; }
    void setLibelle(const QString& text) { libelle_ = text; }
    const QString& motif() const { return motif_; }
    void setMotif(const QString& text) { motif_ = text; }
    bool recurrente() const { return recurrente_; }
    void setRecurrente(bool on) { recurrente_ = on; }

    // The shop's currency, the amount field's suffix and unit.
    const QString& devise() const { return shop().devise; }
    // The money field's decimals: 2 for a cents currency.
    int decimals() const;
    // The amount typed in the stored unit (cents for a cents currency, rounded up); none for
    // a blank or unreadable text.
    std::optional<qint64> amount() const;

    // From three years before this one to the next; an edited bonus's other year is kept as
    // one more entry, in order.
    QList<int> yearChoices() const;
    // "01" to "12", and after them an edited bonus's other month as it is stored.
    QStringList monthChoices() const;

    // No employee, or an amount that is blank, unreadable or not above 0:
    // "fill_required_fields" / "invalid_form"; nothing is written then.
    Outcome save();

private:
    int currentYear() const;

    PrimeService service_;
    std::optional<Prime> existing_;
    TypePrime type_ = TypePrime::exceptionnelle;
    StatutPrime statut_ = StatutPrime::validee;
    int annee_;
    QString periode_;
    QString amountText_;
    QString libelle_;
    QString motif_;
    bool recurrente_ = false;
};
