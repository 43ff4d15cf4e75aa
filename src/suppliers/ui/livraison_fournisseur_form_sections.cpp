/*
 * Builds the delivery form's widgets section by section and wires their edits to the state. An
 * input's handler writes to the state and leaves the other widgets alone, so labels made empty
 * here wait for their text. The combo box and the line edits listen to signals that only the user
 * sets off, which lets the program write to them without a false edit; the note has no such signal
 * and compares texts instead. Each builder is meant to run once, since another run would replace
 * the member pointers and leave the earlier widgets without updates.
 */
#include "suppliers/ui/livraison_fournisseur_form.h"

#include "foundation/offline_safe.h"
#include "suppliers/ui/livraison_form_kit.h"
#include "ui/checkout_ui_theme.h"
#include "ui/make_form.h"
#include "ui/surfaces.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// The direct-delivery form's sections, built once; refresh() fills them from the state.

namespace {
using LivraisonFormKit::lfwLine;
using LivraisonFormKit::lfwText;
using LivraisonFormKit::lfwTr;
}  // namespace

// The widget is returned without a parent, so the caller owns it until a layout takes it. The
// supplier's name is read once here and does not follow a later change.
QWidget* LivraisonFournisseurForm::header() const {
    const auto& sp = Theme::tokens().spacing;
    auto* header = new QWidget;
    auto* hv = new QVBoxLayout(header);
    hv->setContentsMargins(sp.x4, mobile_ ? sp.l : sp.xxl, sp.x4, sp.m);
    hv->setSpacing(sp.xs);
    hv->addWidget(CheckoutUiTheme::sheetHeader(QStringLiteral("local_shipping"), lfwTr(trKey("new_supplier_delivery")), {.compact = mobile_}));
    hv->addWidget(lfwText(state_->fournisseur().nom, Theme::tokens().type.body, 600, Theme::Tone::slate, QStringLiteral("supplierName")));
    return header;
}

// The list is left empty here. Each item must carry the currency's code as its data, because the
// handler passes that data to the state and not the visible label.
void LivraisonFournisseurForm::addCurrency(QVBoxLayout* body) {
    devises_ = new QComboBox;
    devises_->setObjectName(QStringLiteral("deliveryCurrency"));
    body->addWidget(new FieldBox(lfwTr(trKey("delivery_currency")), devises_, FieldBox::Look::Module));
    // activated comes from a user's choice only; selecting an item from code does not call
    // choisirDevise() again.
    connect(devises_, &QComboBox::activated, this, [this](int i) { state_->choisirDevise(devises_->itemData(i).toString()); });
}

// On a phone the amount comes from the keypad.
void LivraisonFournisseurForm::addAmount(QVBoxLayout* body) {
    const auto& sp = Theme::tokens().spacing;
    const auto& type = Theme::tokens().type;
    // Just one of the two amount inputs is created. On a phone montant_ and montantCode_ stay
    // null, elsewhere montantBox_ does, so code that updates them must test the pointer first.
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
        // textEdited stays silent on setText(), so writing the state's text back into the field
        // does not return here as an edit.
        connect(montant_, &QLineEdit::textEdited, this, [this](const QString& t) { state_->setMontantText(t); });
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(sp.m);
        h->addWidget(montant_, 1);
        montantCode_ = lfwText(QString(), type.control, 700, Theme::Tone::slate, QStringLiteral("amountCurrency"));
        // The code keeps to one line beside the field, which takes the rest of the row.
        montantCode_->setWordWrap(false);
        h->addWidget(montantCode_);
        body->addWidget(new FieldBox(lfwTr(trKey("global_amount")), row, FieldBox::Look::Module));
    }
}

// Rate and conversion, shown in another currency only.
void LivraisonFournisseurForm::addRate(QVBoxLayout* body) {
    const auto& sp = Theme::tokens().spacing;
    const auto& type = Theme::tokens().type;
    // Rate, hint and conversion share one parent, so hiding this block takes all three away and
    // leaves no gap between the sections around it.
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
}

// The receipt files.
void LivraisonFournisseurForm::addFiles(QVBoxLayout* body) {
    const auto& sp = Theme::tokens().spacing;
    const auto& type = Theme::tokens().type;
    Card* docs = CheckoutUiTheme::card();
    docs->setObjectName(QStringLiteral("documentsCard"));
    auto* dv = new QVBoxLayout(docs);
    // The card's shadow margins are added to the inner ones, so the content keeps its full spacing
    // inside the visible card.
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
    // Read once, when the section is built: the button does not follow a later change in whether
    // files can be picked.
    add->setEnabled(state_->recus().peutChoisirFichiers());
    connect(add, &QPushButton::clicked, this, [this] {
        // Picking files is a background task, so the click returns at once; a failure goes to the
        // log under this name and not to the user.
        runInBackground(state_->recus().choisirFichiers(), logBackgroundFailure(QStringLiteral("livraison_form.fichiers")));
    });
    dh->addWidget(add);
    dv->addLayout(dh);
    dv->addWidget(lfwText(lfwTr(trKey("supplier_documents_hint")), type.caption, 500, Theme::Tone::muted, QStringLiteral("documentsHint")));
    fichiers_ = new QVBoxLayout;
    fichiers_->setSpacing(sp.xs);
    dv->addLayout(fichiers_);
    body->addWidget(docs);
}

void LivraisonFournisseurForm::addNote(QVBoxLayout* body) {
    const auto& sp = Theme::tokens().spacing;
    note_ = new QPlainTextEdit;
    note_->setObjectName(QStringLiteral("noteField"));
    // Tab moves on to the next field instead of typing a tab into the note.
    note_->setTabChangesFocus(true);
    // Room for two lines of text plus the padding: with a line spacing of 16 and a base of 8, the
    // height is 32 + 16 + 4 = 52. Longer notes scroll inside the field.
    note_->setFixedHeight(QFontMetrics(note_->font()).lineSpacing() * 2 + 2 * sp.base + 4);
    connect(note_, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged also fires when the program sets the text. The comparison lets only a real
        // difference through, so text copied from the state is not sent back to it.
        if (note_->toPlainText() != state_->note()) state_->setNote(note_->toPlainText());
    });
    body->addWidget(new FieldBox(lfwTr(trKey("note_optional")), note_, FieldBox::Look::Module));
}

// The articles: a search that adds a product, then a row per chosen one.
void LivraisonFournisseurForm::addArticles(QVBoxLayout* body) {
    const auto& sp = Theme::tokens().spacing;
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
    // The click only flips the state; the area below is not shown or hidden here.
    connect(articlesToggle_, &QPushButton::clicked, this, [this] { state_->articles().basculer(); });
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
    // The search callbacks hold the state's pointer and not the form, so the state must live as
    // long as the search field can call them.
    LivraisonFournisseurFormState* st = state_;
    QLineEdit* search = nullptr;
    MakeForm::AutocompleteSpec spec;
    spec.label = lfwTr(trKey("type_article_name"));
    spec.suffixIcon = QStringLiteral("search");
    // Suggestions travel as product ids. The two callbacks below look the id up again in the
    // product list of that moment, so a product that has left the list gives an empty row text and
    // adds nothing when selected.
    spec.source = [st](const QString& text) {
        QList<QVariant> out;
        for (const Produit& p : st->articles().suggestions(text)) out << QVariant(p.id);
        return out;
    };
    spec.rowText = [st](const QVariant& v) {
        for (const Produit& p : st->articles().produits())
            if (p.id == v.toString()) return p.nom + QStringLiteral(" — ") + st->prixAchatTexte(p);
        return QString();
    };
    // onSelected must clear a field that exists only once autocomplete() has returned, yet the
    // callback has to be in the spec before that call. This holder bridges the gap: the lambda
    // keeps its address, and the field is put in afterwards. Copies of the lambda share the same
    // holder.
    QPointer<QLineEdit>* searchRef = new QPointer<QLineEdit>;
    spec.onSelected = [st, searchRef](const QVariant& v) {
        for (const Produit& p : st->articles().produits())
            if (p.id == v.toString()) {
                // The whole product is handed over, not its id; ids are taken as unique, so the
                // search ends at the first match.
                st->articles().addProduit(p);
                break;
            }
        // The field is emptied even when the id was not found, ready for the next search. The
        // guarded pointer reads null once the field is destroyed.
        if (*searchRef) (*searchRef)->clear();
    };
    QWidget* searchField = MakeForm::autocomplete(spec, &search);
    searchField->setObjectName(QStringLiteral("articleSearch"));
    *searchRef = search;
    // The holder is no QObject, so no parent would delete it; its life is tied to the form's
    // instead.
    connect(this, &QObject::destroyed, [searchRef] { delete searchRef; });
    if (search) search->setPlaceholderText(lfwTr(trKey("type_article_name")));
    av->addWidget(searchField);
    // The rows go into a layout of their own, so they can be replaced without touching the search
    // field above.
    lignes_ = new QVBoxLayout;
    lignes_->setSpacing(sp.m);
    av->addLayout(lignes_);
    body->addWidget(articles_);
}

void LivraisonFournisseurForm::addTotal(QVBoxLayout* body) {
    const auto& sp = Theme::tokens().spacing;
    const auto& type = Theme::tokens().type;
    auto* totalBox = new QWidget;
    totalBox->setObjectName(QStringLiteral("totalBox"));
    Theme::setLook(totalBox, "paleCard");
    totalBox->setAttribute(Qt::WA_StyledBackground, true);
    auto* tb = new QHBoxLayout(totalBox);
    tb->setContentsMargins(sp.l, sp.l, sp.l, sp.l);
    QLabel* totalLabel = lfwText(lfwTr(trKey("total")), type.large, 700, Theme::Tone::ink);
    totalLabel->setWordWrap(false);
    // The label takes only its own width and stays at the top, level with the main amount even
    // when the second amount adds a line below. The amounts get the remaining width and align to
    // the right edge.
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
}
