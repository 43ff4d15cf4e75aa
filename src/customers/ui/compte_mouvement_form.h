#pragma once

#include "orders/mouvement_compte_client.h"

#include <QWidget>

#include <functional>

class ClientComptePageState;
class FormState;

// The deposit or withdrawal form: its title, the customer and shown balance, the amount in the
// shop's currency (required) and a note of two lines, cancel and confirm. The confirm button
// validates the fields and hands the typed texts on.
class CompteMouvementForm : public QWidget {
    Q_OBJECT
public:
    using Confirm = std::function<void(const QString& typedAmount, const QString& note)>;
    CompteMouvementForm(const ClientComptePageState& state, TypeMouvementCompteClient kind, std::function<void()> onCancel,
                  Confirm onConfirm, bool compact, QWidget* parent = nullptr);
    FormState& form() const { return *form_; }
    static inline const QString amountField = QStringLiteral("montant");
    static inline const QString noteField = QStringLiteral("note");
    // The title key of the kind, also the confirm button's label.
    static QString titleKey(TypeMouvementCompteClient kind);

private:
    FormState* form_;
};
