/*
 * Lets the user enter a direct delivery from a supplier: currency, amount, rate, files, note and
 * products. The values live in LivraisonFournisseurFormState; edits go to it or to its parts, and
 * its signals come back to update the widgets. File rows and product cards are rebuilt when their
 * lists change, while refresh only writes texts into the widgets that exist, so a field being
 * typed in survives. The keypad and the save are coroutines that may outlast the form, so they
 * hold it through a QPointer and test it after waiting.
 */
#include "suppliers/ui/livraison_fournisseur_form.h"

#include "foundation/app_translations.h"
#include "foundation/key_pad_state.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "suppliers/reception_destination_picker_state.h"
#include "suppliers/ui/livraison_form_kit.h"
#include "suppliers/ui/reception_destination_picker.h"
#include "ui/checkout_ui_theme.h"
#include "ui/clear_layout.h"
#include "ui/field_box.h"
#include "ui/icons.h"
#include "ui/key_pad_sheet.h"
#include "ui/make_form.h"
#include "ui/message_box_dialog.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using LivraisonFormKit::lfwIconButton;
using LivraisonFormKit::lfwLine;
using LivraisonFormKit::lfwSync;
using LivraisonFormKit::lfwText;
using LivraisonFormKit::lfwTr;
}  // namespace

// The state is created as a child of the form and so lives as long as it does. The sections are
// built before the signals are connected, because the connected methods write straight to their
// widgets.
LivraisonFournisseurForm::LivraisonFournisseurForm(SupplierSources sources, InternetProbe& probe, ToastCenter& toasts,
                                                   LivraisonFournisseurFormScreen::Args args, LivraisonFournisseurFormState::Recus recus,
                                                   bool mobile, std::function<void(QString)> onSaved, std::function<void()> onClose,
                                                   QWidget* parent)
    : QWidget(parent),
      state_(new LivraisonFournisseurFormState(sources, probe, std::move(args.shop), std::move(args.fournisseur), std::move(recus), this)),
      toasts_(toasts),
      mobile_(mobile),
      onSaved_(std::move(onSaved)),
      onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("livraisonFournisseurForm"));
    const auto& sp = Theme::tokens().spacing;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header());

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("deliveryScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    auto* bodyWidget = new QWidget;
    bodyWidget->setObjectName(QStringLiteral("deliveryBody"));
    auto* body = new QVBoxLayout(bodyWidget);
    body->setContentsMargins(mobile ? sp.l : sp.x4, sp.s, mobile ? sp.l : sp.x4, sp.l);
    body->setSpacing(sp.l);
    scroll->setWidget(bodyWidget);
    column->addWidget(scroll, 1);

    addCurrency(body);
    addAmount(body);
    addRate(body);
    addFiles(body);
    addNote(body);
    // Destination, while products are chosen.
    destination_ = new ReceptionDestinationPicker(&state_->destination());
    destination_->setObjectName(QStringLiteral("destinationPicker"));
    body->addWidget(destination_);
    addArticles(body);
    addTotal(body);
    body->addStretch(1);

    column->addWidget(CheckoutUiTheme::sheetActions(lfwTr(trKey("cancel")), [this] { onClose_(); }, [this] { save(); }, lfwTr(trKey("save")),
                                                    {.compact = mobile}));

    connect(state_, &LivraisonFournisseurFormState::changed, this, &LivraisonFournisseurForm::refresh);
    connect(state_, &LivraisonFournisseurFormState::fichiersChanged, this, &LivraisonFournisseurForm::rebuildFichiers);
    connect(state_, &LivraisonFournisseurFormState::selectionChanged, this, &LivraisonFournisseurForm::rebuildLignes);
    // The state says when a wait begins and ends; the destructor covers the case where the form
    // goes away in between.
    connect(state_, &LivraisonFournisseurFormState::waiting, this, [](bool shown) { MakeForm::waitWidget(shown); });
    // Opened after the connections, so that no signal it sends is missed. The three calls below
    // then fill the form even if it sends none. The product cards come before refresh, which ends
    // by walking the inputs that rebuildLignes registers.
    state_->open();
    rebuildFichiers();
    rebuildLignes();
    refresh();
}

// If the form goes during a save, the state goes with it and can no longer announce the end of the
// wait, so the wait display is taken down here. The state is still usable at this point, since Qt
// deletes child objects only after this body has run.
LivraisonFournisseurForm::~LivraisonFournisseurForm() {
    if (state_->saving()) MakeForm::waitWidget(false);
}

// Runs on each change of the state, including those caused by typing, so it has to be cheap to
// repeat and must not disturb what the user is editing. Fields the user types in are written only
// when their text differs.
void LivraisonFournisseurForm::refresh() {
    const LivraisonFournisseurFormState& st = *state_;
    // The chooser follows the state's list, which holds a code outside the known ones first.
    const std::vector<LivraisonFournisseurFormState::DeviseChoix> choix = st.devises();
    // The counts are compared first: if they differ, the loop is skipped, which also keeps the
    // index into choix in range. Only codes are compared, so a changed label alone does not refill
    // the chooser.
    bool same = devises_->count() == int(choix.size());
    for (int i = 0; same && i < devises_->count(); ++i) same = devises_->itemData(i).toString() == choix[size_t(i)].code;
    if (!same) {
        devises_->clear();
        for (const auto& d : choix) devises_->addItem(d.label, d.code);
    }
    // Refilling loses the selection, so it is set again from the state. findData gives -1 for a
    // code that is not listed, and the chooser is then left as it is.
    const int at = devises_->findData(st.devise());
    if (at >= 0 && devises_->currentIndex() != at) devises_->setCurrentIndex(at);

    if (montant_) {
        lfwSync(montant_, st.montantText());
        montantCode_->setText(st.devise());
    }
    // An empty entry is shown as a formatted zero, without asking the state for a stored amount.
    if (montantBox_) montantBox_->setText(Money::moneyFormat(st.montantText().isEmpty() ? 0 : st.montantDeviseStored(), st.devise()));
    tauxBlock_->setVisible(st.estDeviseEtrangere());
    lfwSync(taux_, st.tauxText());
    tauxHint_->setText(st.tauxHint());
    conversion_->setText(st.conversionLine());
    // Setting the same text again would move the cursor to the start and clear the undo history on
    // every keystroke.
    if (note_->toPlainText() != st.note()) note_->setPlainText(st.note());

    const bool any = !st.articles().selection().empty();
    destination_->setVisible(any);
    articlesToggle_->setIcon(Icons::icon(st.articles().ouverts() ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), Theme::brand, 20));
    articlesBadge_->setVisible(any);
    articlesBadge_->setText(QString::number(st.articles().selection().size()));
    articles_->setVisible(st.articles().ouverts());
    refreshLignes();

    total_->setText(st.totalText());
    totalBoutique_->setText(st.totalBoutiqueText());
    totalBoutique_->setVisible(!totalBoutique_->text().isEmpty());
}

// Recreates all rows from the state's list. The buttons remember their file by position, so the
// rows must be rebuilt whenever the list changes: once file 0 of three is removed, the old file 1
// is number 0 and a stale button would act on the wrong one.
void LivraisonFournisseurForm::rebuildFichiers() {
    const auto& sp = Theme::tokens().spacing;
    const auto& type = Theme::tokens().type;
    clearLayout(fichiers_);
    const std::vector<PickedFile>& list = state_->recus().fichiers();
    if (list.empty()) {
        fichiers_->addWidget(lfwText(lfwTr(trKey("no_files_selected")), type.small, 500, Theme::Tone::slate, QStringLiteral("noFiles")));
        return;
    }
    for (int i = 0; i < int(list.size()); ++i) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("fileRow"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(sp.m);
        h->addWidget(Icons::label(QStringLiteral("description"), Theme::slate, 20));
        auto* name = new QLabel;
        name->setObjectName(QStringLiteral("fileName"));
        Theme::setText(name, type.body, 500, Theme::Tone::ink);
        // The font has to be set before this, as the name is shortened by the label's own metrics.
        // The tooltip keeps the full name.
        name->setText(name->fontMetrics().elidedText(list[size_t(i)].name, Qt::ElideRight, mobile_ ? 200 : 460));
        name->setToolTip(list[size_t(i)].name);
        h->addWidget(name, 1);
        if (state_->recus().peutVoirFichier()) {
            QToolButton* view = lfwIconButton(QStringLiteral("visibility"), Theme::info, lfwTr(trKey("view_document")), QStringLiteral("viewFile"));
            connect(view, &QToolButton::clicked, this, [this, i] { state_->recus().voirFichier(i); });
            h->addWidget(view);
        }
        QToolButton* remove = lfwIconButton(QStringLiteral("delete"), Theme::errorRed, lfwTr(trKey("remove")), QStringLiteral("removeFile"));
        connect(remove, &QToolButton::clicked, this, [this, i] { state_->recus().retirerFichier(i); });
        h->addWidget(remove);
        fichiers_->addWidget(row);
    }
}

// Gives a labelled number entry: on a phone a button that opens the keypad, elsewhere a line edit.
// Both report through onChanged with plain text, so the caller need not know which it got;
// refreshLignes tells them apart by looking inside the box.
QWidget* LivraisonFournisseurForm::numberField(const QString& label, const QString& name, const QString& text,
                                               std::function<void(const QString&)> onChanged) {
    if (mobile_) {
        auto* box = new QPushButton(text.isEmpty() ? QStringLiteral("0") : text);
        box->setObjectName(name);
        Theme::setLook(box, "outline");
        connect(box, &QPushButton::clicked, this, [this, label, onChanged] { askKeypad(label, onChanged); });
        return new FieldBox(label, box, FieldBox::Look::Module);
    }
    QLineEdit* edit = lfwLine(QStringLiteral("0"), name);
    edit->setText(text);
    // textEdited fires for the user's typing but not for setText, so a text written by
    // refreshLignes is not sent back to the state as an edit.
    connect(edit, &QLineEdit::textEdited, this, [onChanged](const QString& t) { onChanged(t); });
    return new FieldBox(label, edit, FieldBox::Look::Module);
}

void LivraisonFournisseurForm::rebuildLignes() {
    const auto& sp = Theme::tokens().spacing;
    clearLayout(lignes_);
    // The map points at widgets inside the cards just cleared, so it is emptied with them;
    // otherwise refreshLignes would write through stale pointers.
    inputs_.clear();
    for (const Produit& p : state_->articles().selection()) {
        Card* card = CheckoutUiTheme::card();
        card->setObjectName(QStringLiteral("articleCard"));
        auto* v = new QVBoxLayout(card);
        v->setContentsMargins(Card::shadowMargins() + QMargins(sp.l, sp.m, sp.l, sp.m));
        v->setSpacing(sp.s);
        auto* head = new QHBoxLayout;
        head->addWidget(lfwText(p.nom, Theme::tokens().type.body, 700, Theme::Tone::ink, QStringLiteral("articleName")), 1);
        QToolButton* remove = lfwIconButton(QStringLiteral("delete"), Theme::errorRed, lfwTr(trKey("remove")), QStringLiteral("removeArticle"));
        // The id is copied because p refers into the selection, which can change before a button
        // or field uses it.
        const QString id = p.id;
        connect(remove, &QToolButton::clicked, this, [this, id] { state_->articles().removeProduit(id); });
        head->addWidget(remove);
        v->addLayout(head);
        auto* fields = new QHBoxLayout;
        fields->setSpacing(sp.m);
        LigneInputs in;
        // Both fields start from the state's texts, so quantities and prices already entered
        // survive a rebuild caused by adding or removing another product.
        in.quantite = numberField(lfwTr(trKey("quantity")), QStringLiteral("quantityField"), state_->articles().quantiteText(id),
                                  [this, id](const QString& t) { state_->articles().setQuantiteText(id, t); });
        in.prix = numberField(lfwTr(trKey("unit_price")), QStringLiteral("priceField"), state_->articles().prixText(id),
                              [this, id](const QString& t) { state_->articles().setPrixText(id, t); });
        fields->addWidget(in.quantite, 1);
        fields->addWidget(in.prix, 1);
        v->addLayout(fields);
        inputs_.insert(id, in);
        lignes_->addWidget(card);
    }
}

// Brings the existing inputs in line with the state without recreating them. An empty text appears
// as "0" on a phone's button, while a line edit stays empty and shows its hint.
void LivraisonFournisseurForm::refreshLignes() {
    const auto follow = [this](QWidget* box, const QString& text) {
        if (!box) return;
        if (auto* edit = box->findChild<QLineEdit*>()) lfwSync(edit, text);
        else if (auto* button = box->findChild<QPushButton*>()) button->setText(text.isEmpty() ? QStringLiteral("0") : text);
    };
    for (auto it = inputs_.cbegin(); it != inputs_.cend(); ++it) {
        follow(it->quantite, state_->articles().quantiteText(it.key()));
        follow(it->prix, state_->articles().prixText(it.key()));
    }
}

void LivraisonFournisseurForm::askKeypad(const QString& title, std::function<void(const QString&)> onValue) {
    KeyPadState::Options options;
    options.title = title;
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
    // the coroutine's frame, whereas captures would vanish with the lambda object when this method
    // returns.
    auto run = [](QPointer<LivraisonFournisseurForm> self, KeyPadState::Options options,
                  std::function<void(const QString&)> onValue) -> QCoro::Task<void> {
        QCoro::Task<qint64> pad = KeyPad::dorvikKeyPad(std::move(options), self ? self->window() : nullptr);
        // The form may be destroyed while the keypad is open. The pointer then reads null and
        // onValue is not called, which matters because the callbacks built in rebuildLignes reach
        // the state through the form.
        const qint64 value = co_await pad;
        // The keypad gives 0 when cancelled, which then stands as the text.
        if (self) onValue(QString::number(value));
    };
    runInBackground(run(QPointer<LivraisonFournisseurForm>(this), std::move(options), std::move(onValue)),
                    logBackgroundFailure(QStringLiteral("livraison_form.keypad")));
}

// Starts the save and returns at once; the outcome is handled when the state answers. Unless the
// delivery was recorded, the form stays open with its entries, so the user can correct them or try
// again.
void LivraisonFournisseurForm::save() {
    auto run = [](QPointer<LivraisonFournisseurForm> self) -> QCoro::Task<void> {
        QCoro::Task<LivraisonFormIssue> saving = self->state_->save();
        const LivraisonFormIssue issue = co_await saving;
        // If the form is gone by now, the outcome is dropped: no message is shown and no callback
        // runs.
        if (!self) co_return;
        using K = PaiementFormIssue::Kind;
        switch (issue.kind) {
        // An ignored save ends without a message.
        case K::ignored: co_return;
        case K::refused:
        case K::echec: MakeForm::errorMessage(self->toasts_, issue.message, issue.title); co_return;
        case K::connexionRequise: MessageBox::info(issue.message, issue.title, {}, self->window()); co_return;
        case K::enregistre: {
            // The callbacks may end the form: what the toast needs is copied first.
            ToastCenter& toasts = self->toasts_;
            // Copies are called because closing may destroy the form, and with it the member
            // functions, while one of them is still running. From here on self is not used.
            const auto onSaved = self->onSaved_;
            const auto onClose = self->onClose_;
            if (onSaved) onSaved(issue.livraisonId);
            if (onClose) onClose();
            // The delivery is recorded in both cases, so the callbacks have already run. Failed
            // receipts only turn the final message into an error.
            if (issue.recusEchoues) MakeForm::errorMessage(toasts, issue.message, issue.title);
            else MakeForm::successMessage(toasts, issue.message, issue.title);
            co_return;
        }
        }
    };
    runInBackground(run(QPointer<LivraisonFournisseurForm>(this)), logBackgroundFailure(QStringLiteral("livraison_form.save")));
}
