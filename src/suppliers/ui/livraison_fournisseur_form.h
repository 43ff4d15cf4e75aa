#pragma once

#include "suppliers/livraison_fournisseur_form_screen.h"
#include "suppliers/livraison_fournisseur_form_state.h"
#include "suppliers/supplier_sources.h"

#include <QHash>
#include <QWidget>

#include <functional>

class InternetProbe;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class ReceptionDestinationPicker;
class ToastCenter;

// The direct-delivery form over its state: the currency, the amount, the rate with its
// conversion line, the receipt files, the note, the destination while products are chosen, the
// articles and the total. On a phone every number comes from the keypad.
class LivraisonFournisseurForm : public QWidget {
    Q_OBJECT
public:
    // onSaved hears the new delivery's id, onClose that the form is done (after onSaved too).
    LivraisonFournisseurForm(SupplierSources sources, InternetProbe& probe, ToastCenter& toasts, LivraisonFournisseurFormScreen::Args args,
                             LivraisonFournisseurFormState::Recus recus, bool mobile, std::function<void(QString)> onSaved,
                             std::function<void()> onClose, QWidget* parent = nullptr);
    ~LivraisonFournisseurForm() override;

    LivraisonFournisseurFormState& state() const { return *state_; }
    void save();

    QComboBox* devises() const { return devises_; }
    QLineEdit* montantEdit() const { return montant_; }     // none on a phone
    QPushButton* montantBox() const { return montantBox_; }  // the keypad's box, phones only
    QLineEdit* tauxEdit() const { return taux_; }
    QLabel* conversion() const { return conversion_; }
    ReceptionDestinationPicker* destination() const { return destination_; }

private:
    QWidget* header() const;
    // The body's sections, top to bottom.
    void addCurrency(QVBoxLayout* body);
    void addAmount(QVBoxLayout* body);
    void addRate(QVBoxLayout* body);
    void addFiles(QVBoxLayout* body);
    void addNote(QVBoxLayout* body);
    void addArticles(QVBoxLayout* body);
    void addTotal(QVBoxLayout* body);
    void refresh();
    void rebuildFichiers();
    void rebuildLignes();
    void refreshLignes();
    QWidget* numberField(const QString& label, const QString& name, const QString& text, std::function<void(const QString&)> onChanged);
    void askKeypad(const QString& title, std::function<void(const QString&)> onValue);

    LivraisonFournisseurFormState* state_;
    ToastCenter& toasts_;
    bool mobile_;
    std::function<void(QString)> onSaved_;
    std::function<void()> onClose_;
    QComboBox* devises_ = nullptr;
    QLineEdit* montant_ = nullptr;
    QPushButton* montantBox_ = nullptr;
    QLabel* montantCode_ = nullptr;
    QWidget* tauxBlock_ = nullptr;
    QLineEdit* taux_ = nullptr;
    QLabel* tauxHint_ = nullptr;
    QLabel* conversion_ = nullptr;
    QVBoxLayout* fichiers_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    ReceptionDestinationPicker* destination_ = nullptr;
    QPushButton* articlesToggle_ = nullptr;
    QLabel* articlesBadge_ = nullptr;
    QWidget* articles_ = nullptr;
    QVBoxLayout* lignes_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* totalBoutique_ = nullptr;
    // Per chosen product: its quantity and price inputs, followed on every change.
    struct LigneInputs {
        QWidget* quantite = nullptr;
        QWidget* prix = nullptr;
    };
    QHash<QString, LigneInputs> inputs_;
};
