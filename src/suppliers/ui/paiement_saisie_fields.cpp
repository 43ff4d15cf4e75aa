/*
 * Keeps a payment's entry fields in step with a FournisseurPaiementFormState. Edits go from the
 * widgets into the state, and its changed signal brings the values back through refresh(), which
 * rewrites an input only when it differs. The constructor connects that signal after the widgets
 * are built, then refreshes once to show the starting values. On a phone the amount comes from a
 * keypad that runs as a background task and ends in the same setter as typed text.
 */
#include "suppliers/ui/paiement_saisie_fields.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "suppliers/fournisseur_paiement_form_state.h"
#include "ui/field_box.h"
#include "ui/icons.h"
#include "ui/key_pad_sheet.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* psfLine(const QString& hint, const QString& name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    FieldLook::decorate(edit, hint, QString(), QString(), FieldBox::Look::Module);
    return edit;
}

// Sets a field's text only when it differs, so the cursor of the one being typed in stays.
void psfSync(QLineEdit* edit, const QString& text) {
    // A null field is skipped. setText() does not emit textEdited, so this write does not come
    // back to the state as an edit.
    if (edit && edit->text() != text) edit->setText(text);
}

}  // namespace

// The state is kept by reference and must outlive the widget. methodes may be null; otherwise the
// layout makes this widget its parent, and so its owner.
PaiementSaisieFields::PaiementSaisieFields(FournisseurPaiementFormState& form, Labels labels, bool mobile, QWidget* methodes,
                                           QWidget* parent)
    : QWidget(parent), form_(form), mobile_(mobile) {
    setObjectName(QStringLiteral("paiementSaisie"));
    const auto& sp = Theme::tokens().spacing;
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(sp.l);

    devises_ = new QComboBox;
    devises_->setObjectName(QStringLiteral("paymentCurrency"));
    // The visible text is the label, while the code is kept as the item's data for choisirDevise()
    // and for the lookup in refresh(). The list is read once and does not follow later changes.
    for (const FournisseurPaiementFormState::DeviseChoix& d : form_.devises()) devises_->addItem(d.label, d.code);
    v->addWidget(new FieldBox(AppTranslations::tr(trKey("payment_currency")), devises_, FieldBox::Look::Module));
    connect(devises_, &QComboBox::activated, this, [this](int i) { form_.choisirDevise(devises_->itemData(i).toString()); });

    // One amount input exists per layout and the other pointer stays null, which is why refresh()
    // tests both.
    if (mobile_) {
        montantBox_ = new QPushButton;
        montantBox_->setObjectName(QStringLiteral("amountBox"));
        Theme::setLook(montantBox_, "outline");
        Icons::setTrailingIcon(montantBox_, QStringLiteral("dialpad"), Theme::slate, 20);
        connect(montantBox_, &QPushButton::clicked, this, &PaiementSaisieFields::askKeypad);
        v->addWidget(new FieldBox(labels.montant, montantBox_, FieldBox::Look::Module));
    } else {
        montant_ = psfLine(QStringLiteral("0"), QStringLiteral("amountField"));
        // The hint only picks the on-screen keyboard and rejects nothing, so the state receives
        // the text as typed, letters included.
        montant_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        connect(montant_, &QLineEdit::textEdited, this, [this](const QString& t) { form_.setMontantText(t); });
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(sp.m);
        h->addWidget(montant_, 1);
        auto* code = new QLabel;
        // refresh() finds this label by its object name; a different name here would leave the
        // currency blank without any error.
        code->setObjectName(QStringLiteral("amountCurrency"));
        Theme::setText(code, Theme::tokens().type.control, 700, Theme::Tone::slate);
        h->addWidget(code);
        v->addWidget(new FieldBox(labels.montant, row, FieldBox::Look::Module));
    }

    tauxBlock_ = new QWidget;
    tauxBlock_->setObjectName(QStringLiteral("rateBlock"));
    auto* tv = new QVBoxLayout(tauxBlock_);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->setSpacing(sp.xs);
    taux_ = psfLine(QString(), QStringLiteral("rateField"));
    taux_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(taux_, &QLineEdit::textEdited, this, [this](const QString& t) { form_.setTauxText(t); });
    tv->addWidget(new FieldBox(AppTranslations::tr(trKey("exchange_rate")), taux_, FieldBox::Look::Module));
    tauxHint_ = new QLabel;
    tauxHint_->setObjectName(QStringLiteral("rateHint"));
    Theme::setText(tauxHint_, Theme::tokens().type.caption, 500, Theme::Tone::muted);
    tv->addWidget(tauxHint_);
    auto* conv = new QWidget;
    auto* ch = new QHBoxLayout(conv);
    ch->setContentsMargins(0, sp.xs, 0, 0);
    ch->setSpacing(sp.m);
    ch->addWidget(Icons::label(QStringLiteral("swap_horiz"), Theme::info, 18));
    conversion_ = new QLabel;
    conversion_->setObjectName(QStringLiteral("conversionLine"));
    conversion_->setWordWrap(true);
    Theme::setText(conversion_, Theme::tokens().type.body, 600, Theme::Tone::info);
    ch->addWidget(conversion_, 1);
    tv->addWidget(conv);
    v->addWidget(tauxBlock_);

    payerSolde_ = new QPushButton(labels.payerSolde);
    payerSolde_->setObjectName(QStringLiteral("payFullBalance"));
    payerSolde_->setIcon(Icons::icon(QStringLiteral("account_balance_wallet"), Theme::brand, 18));
    Theme::setLook(payerSolde_, "link");
    // The button changes the state only; the amount input takes its new text in refresh().
    connect(payerSolde_, &QPushButton::clicked, this, [this] { form_.remplirSolde(); });
    auto* fill = new QHBoxLayout;
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(payerSolde_);
    fill->addStretch(1);
    v->addLayout(fill);

    // Without a methods widget its label is left out too, so no heading stands over nothing.
    if (methodes) {
        auto* label = new QLabel(labels.methode);
        Theme::setLook(label, "fieldLabel");
        v->addWidget(label);
        v->addWidget(methodes);
    }

    reference_ = psfLine(QString(), QStringLiteral("referenceField"));
    connect(reference_, &QLineEdit::textEdited, this, [this](const QString& t) { form_.setReference(t); });
    // The box is kept as a member so that setReferenceLabel() can rename the field later without
    // touching the reference already typed.
    referenceBox_ = new FieldBox(labels.reference, reference_, FieldBox::Look::Module);
    v->addWidget(referenceBox_);

    note_ = new QPlainTextEdit;
    note_->setObjectName(QStringLiteral("noteField"));
    note_->setTabChangesFocus(true);
    // Two lines of text plus padding; the height follows the field's font as it is at this moment.
    note_->setFixedHeight(QFontMetrics(note_->font()).lineSpacing() * 2 + 2 * sp.base + 4);
    connect(note_, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged fires for text set by the program too, so only a text that differs from the
        // state's is passed on.
        if (note_->toPlainText() != form_.note()) form_.setNote(note_->toPlainText());
    });
    v->addWidget(new FieldBox(labels.note, note_, FieldBox::Look::Module));

    keypadTitle_ = labels.keypadTitle;
    // Connected once every widget exists, because refresh() uses the combo box, the rate block and
    // the note without testing for null.
    connect(&form_, &FournisseurPaiementFormState::changed, this, &PaiementSaisieFields::refresh);
    refresh();
}

void PaiementSaisieFields::setReferenceLabel(const QString& label) {
    if (referenceBox_->labelWidget()->text() != label) referenceBox_->labelWidget()->setText(label);
}

void PaiementSaisieFields::refresh() {
    const int at = devises_->findData(form_.devisePaiement());
    // A code missing from the list gives -1 and leaves the selection as it was. setCurrentIndex()
    // does not emit activated, so the state is not asked to change currency again.
    if (at >= 0 && devises_->currentIndex() != at) devises_->setCurrentIndex(at);
    if (montant_) {
        psfSync(montant_, form_.montantText());
        if (auto* code = findChild<QLabel*>(QStringLiteral("amountCurrency"))) code->setText(form_.devisePaiement());
    }
    // The text decides between the two forms: empty shows a bare 0, anything else the stored
    // amount formatted with its currency. After a cancelled keypad the text is "0", which is not
    // empty, so a formatted zero appears.
    if (montantBox_)
        montantBox_->setText(form_.montantText().isEmpty() ? QStringLiteral("0")
                                                           : Money::moneyFormat(form_.montantDeviseStored(), form_.devisePaiement()));
    tauxBlock_->setVisible(form_.estDeviseEtrangere());
    psfSync(taux_, form_.tauxText());
    tauxHint_->setText(form_.tauxHint());
    conversion_->setText(form_.conversionLine());
    psfSync(reference_, form_.reference());
    // setPlainText() would send the cursor to the start and drop the undo history, so it must not
    // run while the note already matches.
    if (note_->toPlainText() != form_.note()) note_->setPlainText(form_.note());
}

void PaiementSaisieFields::askKeypad() {
    QPointer<PaiementSaisieFields> self(this);
    KeyPadState::Options options;
    options.title = keypadTitle_;
    // The guard and the options are parameters and not captures: a coroutine copies its parameters
    // into its own frame, while captures stay in the lambda object, which is gone when askKeypad()
    // returns with the keypad still open.
    auto run = [](QPointer<PaiementSaisieFields> self, KeyPadState::Options options) -> QCoro::Task<void> {
        QCoro::Task<qint64> pad = KeyPad::dorvikKeyPad(std::move(options), self ? self->window() : nullptr);
        // The widget may be destroyed during this wait, so the guard is tested again before the
        // amount is written. The amount is a whole number passed on as plain digits: 1500 becomes
        // "1500".
        const qint64 amount = co_await pad;
        // The keypad gives 0 when cancelled: the amount then reads 0 and the save stops at it.
        if (self) self->form_.setMontantText(QString::number(amount));
    };
    // The click handler does not wait for the keypad; a failure in the task is logged under this
    // name.
    runInBackground(run(self, std::move(options)), logBackgroundFailure(QStringLiteral("paiement.keypad")));
}
