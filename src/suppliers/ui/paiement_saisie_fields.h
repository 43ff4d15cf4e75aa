#pragma once

#include <QString>
#include <QWidget>

class FieldBox;
class FournisseurPaiementFormState;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The entry part both supplier payment forms share, drawn from their payment state: the
// currency chooser, the amount (a typed field on wide windows, the keypad on a phone), the rate
// with its conversion line in another currency, the fill with the remaining, the caller's
// method chooser, the reference and the note.
class PaiementSaisieFields : public QWidget {
    Q_OBJECT
public:
    struct Labels {
        QString montant;
        QString keypadTitle;
        QString payerSolde;
        QString methode;
        QString reference;
        QString note;
    };
    PaiementSaisieFields(FournisseurPaiementFormState& form, Labels labels, bool mobile, QWidget* methodes, QWidget* parent = nullptr);

    // Follows the state without touching a field being typed in.
    void refresh();
    void setReferenceLabel(const QString& label);

    QComboBox* devises() const { return devises_; }
    QLineEdit* montantEdit() const { return montant_; }  // none on a phone
    QPushButton* montantBox() const { return montantBox_; }  // the keypad's box, phones only
    QLineEdit* tauxEdit() const { return taux_; }
    QLabel* conversion() const { return conversion_; }
    QPushButton* payerSolde() const { return payerSolde_; }
    QLineEdit* referenceEdit() const { return reference_; }
    QPlainTextEdit* noteEdit() const { return note_; }

private:
    void askKeypad();

    FournisseurPaiementFormState& form_;
    bool mobile_;
    QString keypadTitle_;
    QComboBox* devises_ = nullptr;
    QLineEdit* montant_ = nullptr;
    QPushButton* montantBox_ = nullptr;
    QWidget* tauxBlock_ = nullptr;
    QLineEdit* taux_ = nullptr;
    QLabel* tauxHint_ = nullptr;
    QLabel* conversion_ = nullptr;
    QPushButton* payerSolde_ = nullptr;
    FieldBox* referenceBox_ = nullptr;
    QLineEdit* reference_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
};
