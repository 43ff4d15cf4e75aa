#include "suppliers/ui/livraison_fournisseur_form.h"

#include "foundation/app_translations.h"
#include "foundation/key_pad_state.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "suppliers/reception_destination_picker_state.h"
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

QString lfwTr(const QString& key) { return AppTranslations::tr(key); }

QLineEdit* lfwLine(const QString& hint, const QString& name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    FieldLook::decorate(edit, hint, QString(), QString(), FieldBox::Look::Module);
    return edit;
}

// Sets a field's text only when it differs, so the cursor of the one being typed in stays.
void lfwSync(QLineEdit* edit, const QString& text) {
    if (edit && edit->text() != text) edit->setText(text);
}

QLabel* lfwText(const QString& text, int size, int weight, Theme::Tone tone, const QString& name = QString()) {
    auto* l = new QLabel(text);
    if (!name.isEmpty()) l->setObjectName(name);
    l->setWordWrap(true);
    Theme::setText(l, size, weight, tone);
    return l;
}

QToolButton* lfwIconButton(const QString& icon, const QColor& color, const QString& tip, const QString& name) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setIcon(Icons::icon(icon, color, 20));
    b->setIconSize(QSize(20, 20));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setCursor(Qt::PointingHandCursor);
    Theme::setLook(b, "icon");
    return b;
}

}  // namespace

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
    const auto& type = Theme::tokens().type;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget;
    auto* hv = new QVBoxLayout(header);
    hv->setContentsMargins(sp.x4, mobile ? sp.l : sp.xxl, sp.x4, sp.m);
    hv->setSpacing(sp.xs);
    hv->addWidget(CheckoutUiTheme::sheetHeader(QStringLiteral("local_shipping"), lfwTr(trKey("new_supplier_delivery")), {.compact = mobile}));
    hv->addWidget(lfwText(state_->fournisseur().nom, type.body, 600, Theme::Tone::slate, QStringLiteral("supplierName")));
    column->addWidget(header);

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

    // Currency.
    devises_ = new QComboBox;
    devises_->setObjectName(QStringLiteral("deliveryCurrency"));
    body->addWidget(new FieldBox(lfwTr(trKey("delivery_currency")), devises_, FieldBox::Look::Module));
    connect(devises_, &QComboBox::activated, this, [this](int i) { state_->choisirDevise(devises_->itemData(i).toString()); });

    // Amount.
    if (mobile_) {
        montantBox_ = new QPushButton;
        montantBox_->setObjectName(QStringLiteral("amountBox"));
        Theme::setLook(montantBox_, "outline");
        Icons::setTrailingIcon(montantBox_, QStringLiteral("calculate"), Theme::slate, 20);
        connect(montantBox_, &QPushButton::clicked, this,
                [this] { askKeypad(lfwTr(trKey("global_amount")), [this](const QString& t) { state_->setMontantText(t); }); });
        body->addWidget(new FieldBox(lfwTr(trKey("global_amount")), montantBox_, FieldBox::Look::Module));
    } else {
        montant_ = lfwLine(QStringLiteral("0"), QStringLiteral("amountField"));
        montant_->addAction(Icons::icon(QStringLiteral("payments"), Theme::slate, 18), QLineEdit::LeadingPosition);
        connect(montant_, &QLineEdit::textEdited, this, [this](const QString& t) { state_->setMontantText(t); });
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(sp.m);
        h->addWidget(montant_, 1);
        montantCode_ = lfwText(QString(), type.control, 700, Theme::Tone::slate, QStringLiteral("amountCurrency"));
        montantCode_->setWordWrap(false);
        h->addWidget(montantCode_);
        body->addWidget(new FieldBox(lfwTr(trKey("global_amount")), row, FieldBox::Look::Module));
    }

    // Rate and conversion, in another currency only.
    tauxBlock_ = new QWidget;
    tauxBlock_->setObjectName(QStringLiteral("rateBlock"));
    auto* tv = new QVBoxLayout(tauxBlock_);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->setSpacing(sp.xs);
    taux_ = lfwLine(QString(), QStringLiteral("rateField"));
    connect(taux_, &QLineEdit::textEdited, this, [this](const QString& t) { state_->setTauxText(t); });
    tv->addWidget(new FieldBox(lfwTr(trKey("exchange_rate")), taux_, FieldBox::Look::Module));
    tauxHint_ = lfwText(QString(), type.caption, 500, Theme::Tone::muted, QStringLiteral("rateHint"));
    tv->addWidget(tauxHint_);
    auto* conv = new QWidget;
    conv->setObjectName(QStringLiteral("conversionPreview"));
    Theme::setLook(conv, "paleCard");
    conv->setAttribute(Qt::WA_StyledBackground, true);
    auto* ch = new QHBoxLayout(conv);
    ch->setContentsMargins(sp.l, sp.m, sp.l, sp.m);
    ch->setSpacing(sp.m);
    ch->addWidget(Icons::label(QStringLiteral("swap_horiz"), Theme::info, 18));
    conversion_ = lfwText(QString(), type.body, 600, Theme::Tone::info, QStringLiteral("conversionLine"));
    ch->addWidget(conversion_, 1);
    tv->addWidget(conv);
    body->addWidget(tauxBlock_);

    // Receipt files.
    Card* docs = CheckoutUiTheme::card();
    docs->setObjectName(QStringLiteral("documentsCard"));
    auto* dv = new QVBoxLayout(docs);
    dv->setContentsMargins(Card::shadowMargins() + QMargins(sp.l, sp.m, sp.l, sp.m));
    dv->setSpacing(sp.s);
    auto* dh = new QHBoxLayout;
    dh->setSpacing(sp.m);
    dh->addWidget(Icons::label(QStringLiteral("receipt_long"), Theme::brand, 20));
    QLabel* docsTitle = lfwText(lfwTr(trKey("supplier_documents")), type.body, 700, Theme::Tone::ink);
    dh->addWidget(docsTitle, 1);
    auto* add = new QPushButton(lfwTr(trKey("add")));
    add->setObjectName(QStringLiteral("addFiles"));
    add->setIcon(Icons::icon(QStringLiteral("add"), Theme::brand, 18));
    Theme::setLook(add, "link");
    add->setEnabled(state_->peutChoisirFichiers());
    connect(add, &QPushButton::clicked, this, [this] {
        runInBackground(state_->choisirFichiers(), logBackgroundFailure(QStringLiteral("livraison_form.fichiers")));
    });
    dh->addWidget(add);
    dv->addLayout(dh);
    dv->addWidget(lfwText(lfwTr(trKey("supplier_documents_hint")), type.caption, 500, Theme::Tone::muted, QStringLiteral("documentsHint")));
    fichiers_ = new QVBoxLayout;
    fichiers_->setSpacing(sp.xs);
    dv->addLayout(fichiers_);
    body->addWidget(docs);

    // Note.
    note_ = new QPlainTextEdit;
    note_->setObjectName(QStringLiteral("noteField"));
    note_->setTabChangesFocus(true);
    note_->setFixedHeight(QFontMetrics(note_->font()).lineSpacing() * 2 + 2 * sp.base + 4);
    connect(note_, &QPlainTextEdit::textChanged, this, [this] {
        if (note_->toPlainText() != state_->note()) state_->setNote(note_->toPlainText());
    });
    body->addWidget(new FieldBox(lfwTr(trKey("note_optional")), note_, FieldBox::Look::Module));

    // Destination, while products are chosen.
    destination_ = new ReceptionDestinationPicker(&state_->destination());
    destination_->setObjectName(QStringLiteral("destinationPicker"));
    body->addWidget(destination_);

    // Articles.
    auto* toggleRow = new QWidget;
    toggleRow->setObjectName(QStringLiteral("articlesHeader"));
    Theme::setLook(toggleRow, "paleCard");
    toggleRow->setAttribute(Qt::WA_StyledBackground, true);
    auto* th = new QHBoxLayout(toggleRow);
    th->setContentsMargins(sp.s, sp.xs, sp.l, sp.xs);
    th->setSpacing(sp.m);
    articlesToggle_ = new QPushButton(lfwTr(trKey("optional_articles_detail")));
    articlesToggle_->setObjectName(QStringLiteral("articlesToggle"));
    Theme::setLook(articlesToggle_, "link");
    articlesToggle_->setCursor(Qt::PointingHandCursor);
    connect(articlesToggle_, &QPushButton::clicked, this, [this] { state_->basculerArticles(); });
    th->addWidget(articlesToggle_);
    th->addStretch(1);
    articlesBadge_ = new QLabel;
    articlesBadge_->setObjectName(QStringLiteral("articlesBadge"));
    Theme::setLook(articlesBadge_, "badge");
    th->addWidget(articlesBadge_);
    body->addWidget(toggleRow);

    articles_ = new QWidget;
    articles_->setObjectName(QStringLiteral("articlesArea"));
    auto* av = new QVBoxLayout(articles_);
    av->setContentsMargins(0, 0, 0, 0);
    av->setSpacing(sp.m);
    LivraisonFournisseurFormState* st = state_;
    QLineEdit* search = nullptr;
    MakeForm::AutocompleteSpec spec;
    spec.label = lfwTr(trKey("type_article_name"));
    spec.suffixIcon = QStringLiteral("search");
    spec.source = [st](const QString& text) {
        QList<QVariant> out;
        for (const Produit& p : st->suggestions(text)) out << QVariant(p.id);
        return out;
    };
    spec.rowText = [st](const QVariant& v) {
        for (const Produit& p : st->produits())
            if (p.id == v.toString()) return p.nom + QStringLiteral(" — ") + st->prixAchatTexte(p);
        return QString();
    };
    QPointer<QLineEdit>* searchRef = new QPointer<QLineEdit>;
    spec.onSelected = [st, searchRef](const QVariant& v) {
        for (const Produit& p : st->produits())
            if (p.id == v.toString()) {
                st->addProduit(p);
                break;
            }
        if (*searchRef) (*searchRef)->clear();
    };
    QWidget* searchField = MakeForm::autocomplete(spec, &search);
    searchField->setObjectName(QStringLiteral("articleSearch"));
    *searchRef = search;
    connect(this, &QObject::destroyed, [searchRef] { delete searchRef; });
    if (search) search->setPlaceholderText(lfwTr(trKey("type_article_name")));
    av->addWidget(searchField);
    lignes_ = new QVBoxLayout;
    lignes_->setSpacing(sp.m);
    av->addLayout(lignes_);
    body->addWidget(articles_);

    // Total.
    auto* totalBox = new QWidget;
    totalBox->setObjectName(QStringLiteral("totalBox"));
    Theme::setLook(totalBox, "paleCard");
    totalBox->setAttribute(Qt::WA_StyledBackground, true);
    auto* tb = new QHBoxLayout(totalBox);
    tb->setContentsMargins(sp.l, sp.l, sp.l, sp.l);
    QLabel* totalLabel = lfwText(lfwTr(trKey("total")), type.large, 700, Theme::Tone::ink);
    totalLabel->setWordWrap(false);
    tb->addWidget(totalLabel, 0, Qt::AlignTop);
    auto* amounts = new QVBoxLayout;
    amounts->setSpacing(sp.xxs);
    total_ = lfwText(QString(), type.title, 800, Theme::Tone::success, QStringLiteral("totalAmount"));
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totalBoutique_ = lfwText(QString(), type.small, 600, Theme::Tone::slate, QStringLiteral("totalShopAmount"));
    totalBoutique_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amounts->addWidget(total_);
    amounts->addWidget(totalBoutique_);
    tb->addLayout(amounts, 1);
    body->addWidget(totalBox);
    body->addStretch(1);

    column->addWidget(CheckoutUiTheme::sheetActions(lfwTr(trKey("cancel")), [this] { onClose_(); }, [this] { save(); }, lfwTr(trKey("save")),
                                                    {.compact = mobile}));

    connect(state_, &LivraisonFournisseurFormState::changed, this, &LivraisonFournisseurForm::refresh);
    connect(state_, &LivraisonFournisseurFormState::fichiersChanged, this, &LivraisonFournisseurForm::rebuildFichiers);
    connect(state_, &LivraisonFournisseurFormState::selectionChanged, this, &LivraisonFournisseurForm::rebuildLignes);
    connect(state_, &LivraisonFournisseurFormState::waiting, this, [](bool shown) { MakeForm::waitWidget(shown); });
    state_->open();
    rebuildFichiers();
    rebuildLignes();
    refresh();
}

LivraisonFournisseurForm::~LivraisonFournisseurForm() {
    if (state_->saving()) MakeForm::waitWidget(false);
}

void LivraisonFournisseurForm::refresh() {
    const LivraisonFournisseurFormState& st = *state_;
    // The chooser follows the state's list, which holds a code outside the known ones first.
    const std::vector<LivraisonFournisseurFormState::DeviseChoix> choix = st.devises();
    bool same = devises_->count() == int(choix.size());
    for (int i = 0; same && i < devises_->count(); ++i) same = devises_->itemData(i).toString() == choix[size_t(i)].code;
    if (!same) {
        devises_->clear();
        for (const auto& d : choix) devises_->addItem(d.label, d.code);
    }
    const int at = devises_->findData(st.devise());
    if (at >= 0 && devises_->currentIndex() != at) devises_->setCurrentIndex(at);

    if (montant_) {
        lfwSync(montant_, st.montantText());
        montantCode_->setText(st.devise());
    }
    if (montantBox_) montantBox_->setText(Money::moneyFormat(st.montantText().isEmpty() ? 0 : st.montantDeviseStored(), st.devise()));
    tauxBlock_->setVisible(st.estDeviseEtrangere());
    lfwSync(taux_, st.tauxText());
    tauxHint_->setText(st.tauxHint());
    conversion_->setText(st.conversionLine());
    if (note_->toPlainText() != st.note()) note_->setPlainText(st.note());

    const bool any = !st.selection().empty();
    destination_->setVisible(any);
    articlesToggle_->setIcon(Icons::icon(st.articlesOuverts() ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), Theme::brand, 20));
    articlesBadge_->setVisible(any);
    articlesBadge_->setText(QString::number(st.selection().size()));
    articles_->setVisible(st.articlesOuverts());
    refreshLignes();

    total_->setText(st.totalText());
    totalBoutique_->setText(st.totalBoutiqueText());
    totalBoutique_->setVisible(!totalBoutique_->text().isEmpty());
}

void LivraisonFournisseurForm::rebuildFichiers() {
    const auto& sp = Theme::tokens().spacing;
    const auto& type = Theme::tokens().type;
    clearLayout(fichiers_);
    const std::vector<PickedFile>& list = state_->fichiers();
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
        name->setText(name->fontMetrics().elidedText(list[size_t(i)].name, Qt::ElideRight, mobile_ ? 200 : 460));
        name->setToolTip(list[size_t(i)].name);
        h->addWidget(name, 1);
        if (state_->peutVoirFichier()) {
            QToolButton* view = lfwIconButton(QStringLiteral("visibility"), Theme::info, lfwTr(trKey("view_document")), QStringLiteral("viewFile"));
            connect(view, &QToolButton::clicked, this, [this, i] { state_->voirFichier(i); });
            h->addWidget(view);
        }
        QToolButton* remove = lfwIconButton(QStringLiteral("delete"), Theme::errorRed, lfwTr(trKey("remove")), QStringLiteral("removeFile"));
        connect(remove, &QToolButton::clicked, this, [this, i] { state_->retirerFichier(i); });
        h->addWidget(remove);
        fichiers_->addWidget(row);
    }
}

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
    connect(edit, &QLineEdit::textEdited, this, [onChanged](const QString& t) { onChanged(t); });
    return new FieldBox(label, edit, FieldBox::Look::Module);
}

void LivraisonFournisseurForm::rebuildLignes() {
    const auto& sp = Theme::tokens().spacing;
    clearLayout(lignes_);
    inputs_.clear();
    for (const Produit& p : state_->selection()) {
        Card* card = CheckoutUiTheme::card();
        card->setObjectName(QStringLiteral("articleCard"));
        auto* v = new QVBoxLayout(card);
        v->setContentsMargins(Card::shadowMargins() + QMargins(sp.l, sp.m, sp.l, sp.m));
        v->setSpacing(sp.s);
        auto* head = new QHBoxLayout;
        head->addWidget(lfwText(p.nom, Theme::tokens().type.body, 700, Theme::Tone::ink, QStringLiteral("articleName")), 1);
        QToolButton* remove = lfwIconButton(QStringLiteral("delete"), Theme::errorRed, lfwTr(trKey("remove")), QStringLiteral("removeArticle"));
        const QString id = p.id;
        connect(remove, &QToolButton::clicked, this, [this, id] { state_->removeProduit(id); });
        head->addWidget(remove);
        v->addLayout(head);
        auto* fields = new QHBoxLayout;
        fields->setSpacing(sp.m);
        LigneInputs in;
        in.quantite = numberField(lfwTr(trKey("quantity")), QStringLiteral("quantityField"), state_->quantiteText(id),
                                  [this, id](const QString& t) { state_->setQuantiteText(id, t); });
        in.prix = numberField(lfwTr(trKey("unit_price")), QStringLiteral("priceField"), state_->prixText(id),
                              [this, id](const QString& t) { state_->setPrixText(id, t); });
        fields->addWidget(in.quantite, 1);
        fields->addWidget(in.prix, 1);
        v->addLayout(fields);
        inputs_.insert(id, in);
        lignes_->addWidget(card);
    }
}

void LivraisonFournisseurForm::refreshLignes() {
    const auto follow = [this](QWidget* box, const QString& text) {
        if (!box) return;
        if (auto* edit = box->findChild<QLineEdit*>()) lfwSync(edit, text);
        else if (auto* button = box->findChild<QPushButton*>()) button->setText(text.isEmpty() ? QStringLiteral("0") : text);
    };
    for (auto it = inputs_.cbegin(); it != inputs_.cend(); ++it) {
        follow(it->quantite, state_->quantiteText(it.key()));
        follow(it->prix, state_->prixText(it.key()));
    }
}

void LivraisonFournisseurForm::askKeypad(const QString& title, std::function<void(const QString&)> onValue) {
    KeyPadState::Options options;
    options.title = title;
    auto run = [](QPointer<LivraisonFournisseurForm> self, KeyPadState::Options options,
                  std::function<void(const QString&)> onValue) -> QCoro::Task<void> {
        QCoro::Task<qint64> pad = KeyPad::dorvikKeyPad(std::move(options), self ? self->window() : nullptr);
        const qint64 value = co_await pad;
        // The keypad gives 0 when cancelled, which then stands as the text.
        if (self) onValue(QString::number(value));
    };
    runInBackground(run(QPointer<LivraisonFournisseurForm>(this), std::move(options), std::move(onValue)),
                    logBackgroundFailure(QStringLiteral("livraison_form.keypad")));
}

void LivraisonFournisseurForm::save() {
    auto run = [](QPointer<LivraisonFournisseurForm> self) -> QCoro::Task<void> {
        QCoro::Task<LivraisonFormIssue> saving = self->state_->save();
        const LivraisonFormIssue issue = co_await saving;
        if (!self) co_return;
        using K = PaiementFormIssue::Kind;
        switch (issue.kind) {
        case K::ignored: co_return;
        case K::refused:
        case K::echec: MakeForm::errorMessage(self->toasts_, issue.message, issue.title); co_return;
        case K::connexionRequise: MessageBox::info(issue.message, issue.title, {}, self->window()); co_return;
        case K::enregistre: {
            // The callbacks may end the form: what the toast needs is copied first.
            ToastCenter& toasts = self->toasts_;
            const auto onSaved = self->onSaved_;
            const auto onClose = self->onClose_;
            if (onSaved) onSaved(issue.livraisonId);
            if (onClose) onClose();
            if (issue.recusEchoues) MakeForm::errorMessage(toasts, issue.message, issue.title);
            else MakeForm::successMessage(toasts, issue.message, issue.title);
            co_return;
        }
        }
    };
    runInBackground(run(QPointer<LivraisonFournisseurForm>(this)), logBackgroundFailure(QStringLiteral("livraison_form.save")));
}
