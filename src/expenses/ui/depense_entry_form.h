#pragma once

#include "expenses/depense_entry_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class FormState;
class FilePicker;
class ProduitImageLoader;
class QPushButton;
class QVBoxLayout;
class ToastCenter;

// The expense wizard (two steps) or the cash entry form (one page) over one opening's state:
// the title with its close button, the progress of the steps, the fields, the receipt area and
// the actions. Choosing a method rebuilds it (the cheque field); the values stay in the state.
class DepenseEntryForm : public QWidget {
    Q_OBJECT
public:
    using Done = std::function<void(const DepenseEntryState::Outcome&)>;
    DepenseEntryForm(std::shared_ptr<DepenseEntryState> state, FilePicker& picker, ProduitImageLoader& images,
                     ToastCenter& toasts, Done onDone, bool narrow = false, QWidget* parent = nullptr);

    DepenseEntryState& state() const { return *state_; }
    FormState& form() const { return *form_; }
    // The primary button: "next" on the wizard's first step, else "save".
    void pressPrimary();
    void pressPrevious();
    bool saving() const { return saving_; }

signals:
    void closeAsked();

private:
    void rebuild();
    QWidget* basicStep();
    QWidget* detailsStep();
    QWidget* cashEntryFields();
    QWidget* receiptArea();
    QWidget* actions();
    QWidget* textField(const QString& labelKey, const QString& name, QString DepenseEntryValues::*member, int lines = 1);
    QWidget* amountField(const QString& labelKey);
    QWidget* paymentMethodField();
    QWidget* chequeField();
    void pick();
    void save();
    static QCoro::Task<void> run(QPointer<DepenseEntryForm> self, std::shared_ptr<DepenseEntryState> state);

    std::shared_ptr<DepenseEntryState> state_;
    FilePicker& picker_;
    ProduitImageLoader& images_;
    ToastCenter& toasts_;
    Done onDone_;
    FormState* form_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    QPushButton* primary_ = nullptr;
    bool saving_ = false;
    bool typesAsked_ = false;
    bool narrow_;  // a phone's width: the wizard's three actions take two rows
};
