/*
 * Builds the page of each form step from the Context as a new widget. The fields show what the
 * state holds at that moment, and edits go straight to the state through callbacks, so the pages
 * keep no data that a rebuild could lose. The callbacks hold the state's pointer or copies of what
 * they need, never the Context itself, which is gone once the build ends. On phones a keypad sets
 * the numbers and asks for a rebuild; on wide windows typed fields do it as the text changes, and
 * the total labels are refreshed through the list in the Context.
 */
#include "purchase_orders/ui/bon_commande_form_steps.h"

#include "catalogue/ui/produit_image_box.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/offline_safe.h"
#include "purchase_orders/bon_commande_form_lines.h"
#include "purchase_orders/bon_commande_form_state.h"
#include "ui/checkout_ui_theme.h"
#include "ui/form_state.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/key_pad_sheet.h"
#include "ui/make_form.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace BonCommandeFormSteps {

namespace {

namespace BCFL = BonCommandeFormLines;
using TextStyle = HeadingKit::TextStyle;

QString bcfsTr(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }

const Theme::Spacing& bcfsSp() { return Theme::tokens().spacing; }

// Plain text, since article names, notes and descriptions come from data and must not be read as
// markup. Wrapping is on by default here; short texts such as amounts and badges pass false to
// stay on one line.
QLabel* bcfsText(const QString& text, const TextStyle& style, bool wrap = true) {
    QLabel* l = HeadingKit::label(text, style);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    return l;
}

TextStyle bcfsInk(int size, int weight = 600) { return {Theme::font(size, weight), Theme::darkText, 0}; }

QVBoxLayout* bcfsColumn(QWidget* w, int spacing) {
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

// Returns the card and hands its layout back through inner, so callers can add rows at once. The
// padding goes on top of the shadow margins to keep the content within the visible card.
Card* bcfsCard(QVBoxLayout** inner) {
    Card* card = CheckoutUiTheme::card();
    auto* l = new QVBoxLayout(card);
    const QMargins m = Card::shadowMargins();
    const int pad = bcfsSp().l;
    l->setContentsMargins(m.left() + pad, m.top() + pad, m.right() + pad, m.bottom() + pad);
    l->setSpacing(bcfsSp().m);
    *inner = l;
    return card;
}

// The article's picture; the catalogue's glyph where no loader is handed.
QWidget* bcfsPicture(int size, const Context& c, const Produit& p) {
    if (ProduitImageLoader* images = c.state.images()) {
        // An image made only of spaces counts as none: the box then gets nullopt instead of an
        // empty address.
        const QString url = p.image.trimmed();
        auto* box = new ProduitImageBox(*images, Qt::KeepAspectRatioByExpanding, url.isEmpty() ? std::nullopt : std::optional(url), size, size);
        box->setObjectName(QStringLiteral("articlePicture"));
        return box;
    }
    // The glyph takes three fifths of the square, so a 50 pixel picture gets a 30 pixel glyph and
    // a 60 pixel one gets 36.
    QLabel* pic = Icons::label(QStringLiteral("inventory_2"), Theme::brand, size * 3 / 5);
    pic->setFixedSize(size, size);
    pic->setAlignment(Qt::AlignCenter);
    Theme::setLook(pic, "lineNumber");
    return pic;
}

// Zero and negative stock are shown in red, 1 and above in green.
QLabel* bcfsStockBadge(qint64 stock) {
    QLabel* badge = bcfsText(QStringLiteral("Stock: ") + QString::number(stock), {Theme::font(Theme::tokens().type.caption, 700), Theme::darkText, 0}, false);
    Theme::setLook(badge, "codeTag");
    Theme::setTextColor(badge, stock < 1 ? Theme::errorRed : Theme::successGreen);
    return badge;
}

QLabel* bcfsBanner(const QString& text) {
    QLabel* banner = bcfsText(text, bcfsInk(Theme::tokens().type.body, 700));
    Theme::setLook(banner, "infoBox");
    banner->setContentsMargins(bcfsSp().l, bcfsSp().m, bcfsSp().l, bcfsSp().m);
    return banner;
}

// The picture, name, stock badge, description and remove button of a chosen article.
QWidget* bcfsArticleHead(const Context& c, const Produit& p, bool withDescription, int pictureSize) {
    auto* head = new QWidget;
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(bcfsSp().l);
    row->addWidget(bcfsPicture(pictureSize, c, p), 0, Qt::AlignTop);
    auto* texts = new QWidget;
    QVBoxLayout* tl = bcfsColumn(texts, bcfsSp().xs);
    tl->addWidget(bcfsText(p.nom, bcfsInk(Theme::tokens().type.control, 700)));
    tl->addWidget(bcfsStockBadge(p.stock), 0, Qt::AlignLeft);
    // The description is optional, and one that holds only white space adds no line.
    if (withDescription && p.description && !p.description->trimmed().isEmpty()) {
        // simplified() turns line breaks and runs of spaces into single spaces, so a long
        // description stays one line.
        QLabel* d = bcfsText(p.description->simplified(), CheckoutUiTheme::subtitle(Theme::tokens().type.small), false);
        d->setMinimumWidth(0);
        // With the Ignored policy the label's text has no say in its width. A long description is
        // cut off at the row's edge instead of pushing the page wider than the window.
        d->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        tl->addWidget(d);
    }
    row->addWidget(texts, 1);
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("removeArticle"));
    remove->setIcon(Icons::icon(QStringLiteral("delete_outline"), Theme::errorRed, 22));
    remove->setToolTip(T("po_remove"));
    remove->setAutoRaise(true);
    remove->setCursor(Qt::PointingHandCursor);
    BonCommandeFormState* st = &c.state;
    // The id is copied because p refers to an article in the state's selection, which the click is
    // about to change.
    const QString id = p.id;
    QObject::connect(remove, &QToolButton::clicked, remove, [st, id] { st->removeProduit(id); });
    row->addWidget(remove, 0, Qt::AlignTop);
    return head;
}

// The phone's entry: a read-only box with its label, value and pen that opens the keypad.
QWidget* bcfsKeypadBox(const Context& c, const QString& label, const QString& value, bool money, std::function<void(qint64)> onResult) {
    // The box only displays the value it was built with. It does not update itself after the
    // keypad answers; onResult has to store the number and have the page built again.
    auto* box = new Card;
    box->setTappable(true);
    box->setObjectName(QStringLiteral("keypadBox"));
    box->setShadow(Qt::transparent, 0, 0);
    box->setBorderColor(Theme::border);
    auto* row = new QHBoxLayout(box);
    const QMargins m = Card::shadowMargins();
    row->setContentsMargins(m.left() + bcfsSp().base, m.top() + bcfsSp().s, m.right() + bcfsSp().base, m.bottom() + bcfsSp().s);
    auto* texts = new QWidget;
    QVBoxLayout* tl = bcfsColumn(texts, 0);
    QLabel* caption = bcfsText(label, CheckoutUiTheme::subtitle(Theme::tokens().type.caption), false);
    tl->addWidget(caption);
    tl->addWidget(bcfsText(value, bcfsInk(Theme::tokens().type.control, 700), false));
    row->addWidget(texts, 1);
    row->addWidget(Icons::label(QStringLiteral("edit"), Theme::brand, 18));
    // The keypad may still be open when the form is destroyed, so its parent is held as a guarded
    // pointer.
    QPointer<QWidget> host = c.host;
    const QString devise = c.state.devise();
    // Blocks a second keypad while the first is open, as on a double tap. It is shared with the
    // task below because a rebuild can delete this box, and the flag must remain valid until the
    // keypad has answered.
    auto asking = std::make_shared<bool>(false);
    QObject::connect(box, &Card::tapped, box, [host, label, money, devise, onResult, asking] {
        if (*asking) return;
        *asking = true;
        // This coroutine captures nothing and takes everything as parameters. Parameters passed by
        // value are copied into the coroutine's frame and survive the suspension, while captures
        // would belong to the lambda object, which is destroyed when the tap handler returns.
        auto run = [](QPointer<QWidget> h, QString title, bool m, QString code, std::function<void(qint64)> done,
                      std::shared_ptr<bool> flag) -> QCoro::Task<void> {
            auto keypad = KeyPad::dorvikKeyPad(KeyPadState::Options{title, m, code, {}}, h);
            // The task is suspended here until the keypad closes. The box may have been replaced
            // by then, so what follows uses only the frame's own copies. The flag is cleared
            // before done runs, since done can trigger a rebuild.
            const qint64 value = co_await keypad;
            *flag = false;
            done(value);  // 0 when dismissed
        };
        // The tap handler returns at once and the task goes on alone; errors in it are logged, not
        // shown.
        runInBackground(run(host, label, money, devise, onResult, asking), logBackgroundFailure(QStringLiteral("bon_commande_form.keypad")));
    });
    return box;
}

// The wide layout's entry: a typed field that edits the entry as it changes.
QWidget* bcfsTypedField(FormState& fields, const QString& label, const QString& name, const QString& initial, bool money,
                        const QString& devise, std::function<void(const QString&)> onChanged) {
    MakeForm::TextFieldOptions o;
    o.initialValue = initial;
    o.money = money;
    // A field is either money or a plain number, and the currency goes only with money.
    o.number = !money;
    o.currencyCode = money ? devise : QString();
    o.look = FieldBox::Look::Module;
    o.padding = QMargins(0, 0, 0, 0);
    o.onChanged = std::move(onChanged);
    return MakeForm::textField(fields, label, name, o);
}

// Serves two kinds of count. A null nom, as QString() gives, means the quantity of the article
// itself; otherwise it is the count for the packaging of that name. Reading, writing and naming
// the field all make the same choice and have to stay in agreement.
QWidget* bcfsQuantityField(const Context& c, FormState& fields, const QString& label, const QString& produitId, const QString& nom) {
    BonCommandeFormState* st = &c.state;
    const QString text = nom.isNull() ? st->quantityText(produitId) : st->packagingText(produitId, nom);
    auto set = [st, produitId, nom](const QString& t) {
        if (nom.isNull()) st->setQuantityText(produitId, t);
        else st->setPackagingText(produitId, nom, t);
    };
    if (c.mobile) {
        auto rebuild = c.rebuild;
        // The keypad's number goes through the same text setter as the typed field: 12 becomes
        // "12". The rebuild follows the store, because the box would otherwise go on showing the
        // old number.
        return bcfsKeypadBox(c, label, text, false, [set, rebuild](qint64 v) {
            set(QString::number(v));
            rebuild();
        });
    }
    // All fields of the step share one FormState, so the name has to be unique. It carries the
    // article's id and, for a packaging, a key made from both the id and the packaging's name.
    const QString name = nom.isNull() ? produitId : BCFL::packagingKey(produitId, nom);
    return bcfsTypedField(fields, label, QStringLiteral("qty_") + name, text, false, QString(), set);
}

// The two layouts write the price in different units, hence the two setters. The keypad's result
// is passed to setPriceStored as stored units, while typed text goes to setPriceText for the state
// to interpret. Swapping them would misread the amount.
QWidget* bcfsPriceField(const Context& c, FormState& fields, const QString& label, const QString& produitId) {
    BonCommandeFormState* st = &c.state;
    if (c.mobile) {
        auto rebuild = c.rebuild;
        return bcfsKeypadBox(c, label, st->money(st->price(produitId)), true, [st, produitId, rebuild](qint64 v) {
            st->setPriceStored(produitId, v);
            rebuild();
        });
    }
    // The money field starts from stored units and shows them in major units, as the state reads them.
    return bcfsTypedField(fields, label, QStringLiteral("price_") + produitId, QString::number(st->price(produitId)), true, st->devise(),
                          [st, produitId](const QString& t) { st->setPriceText(produitId, t); });
}

// Lays out one article's inputs. Without packagings there is one quantity next to the price, on
// phones too. With packagings there is one count for each of them, and a single price for the
// article.
QWidget* bcfsQuantityCard(const Context& c, FormState& fields, const Produit& p) {
    QVBoxLayout* l = nullptr;
    Card* card = bcfsCard(&l);
    l->addWidget(bcfsArticleHead(c, p, false, 50));
    const std::vector<BCFL::Packaging> packagings = BCFL::packagingsOf(p);
    if (packagings.empty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(bcfsSp().l);
        row->addWidget(bcfsQuantityField(c, fields, bcfsTr("quantity"), p.id, QString()), 1);
        row->addWidget(bcfsPriceField(c, fields, bcfsTr("unit_price"), p.id), 1);
        l->addLayout(row);
        return card;
    }
    auto* units = new QWidget;
    QVBoxLayout* ul = bcfsColumn(units, bcfsSp().m);
    ul->addWidget(bcfsText(bcfsTr("packaging_label"), bcfsInk(Theme::tokens().type.small, 700)));
    // The label is what the user reads; nom is the key under which the count is stored.
    for (const BCFL::Packaging& pk : packagings) {
        QLabel* name = bcfsText(pk.label, CheckoutUiTheme::subtitle(Theme::tokens().type.small));
        QWidget* count = bcfsQuantityField(c, fields, bcfsTr("quantity_short"), p.id, pk.nom);
        // Phones stack the name above its count. Wide windows put them on one row, the count no
        // wider than 160 pixels.
        if (c.mobile) {
            ul->addWidget(name);
            ul->addWidget(count);
        } else {
            auto* row = new QHBoxLayout;
            row->setSpacing(bcfsSp().m);
            row->addWidget(name, 1);
            count->setMaximumWidth(160);
            row->addWidget(count, 1);
            ul->addLayout(row);
        }
    }
    if (c.mobile) {
        l->addWidget(units);
        l->addWidget(bcfsPriceField(c, fields, bcfsTr("unit_price"), p.id));
        return card;
    }
    auto* split = new QHBoxLayout;
    split->setSpacing(bcfsSp().x4);
    // The packagings get three parts of the spare width and the price two: with 500 pixels to
    // share, about 300 and 200.
    split->addWidget(units, 3);
    auto* priceSide = new QWidget;
    QVBoxLayout* pl = bcfsColumn(priceSide, bcfsSp().m);
    pl->addWidget(bcfsText(bcfsTr("unit_price_label"), bcfsInk(Theme::tokens().type.small, 700)));
    pl->addWidget(bcfsPriceField(c, fields, bcfsTr("price"), p.id));
    // Keeps the price at the top when the list of packagings beside it is taller.
    pl->addStretch(1);
    split->addWidget(priceSide, 2);
    l->addLayout(split);
    return card;
}

// Like bcfsCard, hands the box's layout back through inner, but this box is a plain widget, so its
// padding needs no shadow margins.
QWidget* bcfsSummaryBox(QVBoxLayout** inner) {
    auto* box = new QWidget;
    Theme::setLook(box, "paleCard");
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(bcfsSp().l, bcfsSp().l, bcfsSp().l, bcfsSp().l);
    l->setSpacing(bcfsSp().s);
    *inner = l;
    return box;
}

// The left text takes the spare width and may wrap, while the right one keeps its own width. Top
// alignment holds an amount level with the first line of a wrapped name. The returned row has no
// parent, so the caller must add it to a layout.
QHBoxLayout* bcfsPair(QWidget* left, QWidget* right) {
    auto* row = new QHBoxLayout;
    row->setSpacing(bcfsSp().m);
    row->addWidget(left, 1);
    row->addWidget(right, 0, Qt::AlignRight | Qt::AlignTop);
    return row;
}

}  // namespace

// The prefix has to be set before refreshTotal, which reads it back. Adding the label to the
// Context's list is what keeps it current afterwards; where no list is given, the label stays at
// its first value.
QLabel* totalLabel(const Context& c, const QString& prefix) {
    QLabel* l = bcfsText(QString(), bcfsInk(Theme::tokens().type.body, 700), false);
    l->setProperty("prefix", prefix);
    refreshTotal(l, c.state);
    if (c.totals) c.totals->append(l);
    return l;
}

// Writes the whole text anew from the stored prefix and the state's current total, so repeated
// calls never pile up. A label without the property shows the amount alone.
void refreshTotal(QLabel* label, const BonCommandeFormState& state) {
    label->setText(label->property("prefix").toString() + state.money(state.total()));
}

// The supplier step: a search field with suggestions, a card for the chosen supplier if there is
// one, and the note.
QWidget* supplier(const Context& c) {
    auto* page = new QWidget;
    QVBoxLayout* l = bcfsColumn(page, bcfsSp().l);
    BonCommandeFormState* st = &c.state;
    // Filled in by MakeForm::autocomplete below, which returns the outer field and hands the inner
    // line edit back through this pointer.
    QLineEdit* edit = nullptr;
    MakeForm::AutocompleteSpec spec;
    spec.label = bcfsTr("select_supplier_required");
    spec.listOnFocus = true;
    // Suggestions travel as ids, not as whole suppliers. Row text and selection look the id up
    // again in the state's list, so both work on what the list holds at that time.
    spec.source = [st](const QString& text) {
        QList<QVariant> out;
        for (const Fournisseur& f : st->supplierSuggestions(text)) out << QVariant(f.id);
        return out;
    };
    spec.rowText = [st](const QVariant& v) {
        // A supplier named Atelier with a telephone reads as "A · Atelier · " and the number;
        // without a telephone the text ends after the name. An id that is not in the list gives an
        // empty row.
        for (const Fournisseur& f : st->fournisseurs())
            if (f.id == v.toString())
                return f.nom.left(1).toUpper() + QStringLiteral(" · ") + f.nom + (f.telephone ? QStringLiteral(" · ") + *f.telephone : QString());
        return QString();
    };
    spec.onSelected = [st](const QVariant& v) {
        for (const Fournisseur& f : st->fournisseurs())
            if (f.id == v.toString()) st->chooseSupplier(f);
    };
    QWidget* field = MakeForm::autocomplete(spec, &edit);
    field->setObjectName(QStringLiteral("supplierSearch"));
    // Puts back the search text after a rebuild. setText does not emit textEdited, so restoring it
    // is not reported to the state as typing.
    edit->setText(st->supplierSearch());
    QObject::connect(edit, &QLineEdit::textEdited, edit, [st](const QString& t) { st->setSupplierSearch(t); });
    l->addWidget(field);

    if (const std::optional<Fournisseur>& f = st->supplier()) {
        QVBoxLayout* cl = nullptr;
        Card* card = bcfsCard(&cl);
        card->setObjectName(QStringLiteral("supplierCard"));
        auto* row = new QHBoxLayout;
        row->setSpacing(bcfsSp().l);
        QLabel* initial = bcfsText(f->nom.left(1).toUpper(), {Theme::font(Theme::tokens().type.title, 800), Theme::onBrand, 0}, false);
        initial->setFixedSize(44, 44);
        initial->setAlignment(Qt::AlignCenter);
        Theme::setLook(initial, "circleBadge");
        row->addWidget(initial, 0, Qt::AlignTop);
        auto* texts = new QWidget;
        QVBoxLayout* tl = bcfsColumn(texts, bcfsSp().xxs);
        tl->addWidget(bcfsText(f->nom, bcfsInk(Theme::tokens().type.large, 700)));
        // Telephone and email are optional; a missing or empty one adds no line to the card.
        if (f->telephone && !f->telephone->isEmpty()) tl->addWidget(bcfsText(*f->telephone, CheckoutUiTheme::subtitle()));
        if (f->email && !f->email->isEmpty()) tl->addWidget(bcfsText(*f->email, CheckoutUiTheme::subtitle()));
        row->addWidget(texts, 1);
        row->addWidget(Icons::label(QStringLiteral("local_shipping"), Theme::brand, 24), 0, Qt::AlignTop);
        cl->addLayout(row);
        l->addWidget(card);
    }

    // Parented to the page, so it goes away together with the note field when the page is
    // replaced. The text itself is already in the state, updated at each change.
    auto* noteForm = new FormState(page);
    MakeForm::TextFieldOptions o;
    o.maxLine = 3;
    o.initialValue = st->note();
    o.look = FieldBox::Look::Module;
    o.padding = QMargins(0, 0, 0, 0);
    o.onChanged = [st](const QString& t) { st->setNote(t); };
    QWidget* note = MakeForm::textField(*noteForm, bcfsTr("note_optional"), QStringLiteral("note"), o);
    // The placeholder is set on the inner multi-line editor, which is looked up in the built
    // field; if there is none, the note simply has no placeholder.
    if (auto* e = note->findChild<QPlainTextEdit*>()) e->setPlaceholderText(bcfsTr("add_note_placeholder"));
    l->addWidget(note);
    // The stretch at the end takes the spare height, so the content stays at the top of a tall
    // window.
    l->addStretch(1);
    return page;
}

// The article step: a search field that adds to the selection, and below it either a placeholder
// or the chosen articles. It works like the supplier search, except that each choice adds an
// article instead of replacing the one before.
QWidget* articles(const Context& c) {
    auto* page = new QWidget;
    QVBoxLayout* l = bcfsColumn(page, bcfsSp().l);
    BonCommandeFormState* st = &c.state;
    QLineEdit* edit = nullptr;
    MakeForm::AutocompleteSpec spec;
    spec.label = bcfsTr("search_add_article");
    spec.source = [st](const QString& text) {
        QList<QVariant> out;
        for (const Produit& p : st->articleSuggestions(text)) out << QVariant(p.id);
        return out;
    };
    // A row shows the name, the stock and the purchase price, in that order. An id no longer in
    // the list gives an empty text.
    spec.rowText = [st](const QVariant& v) {
        for (const Produit& p : st->produits())
            if (p.id == v.toString())
                return p.nom + QStringLiteral(" — ") + bcfsTr("stock") + QStringLiteral(": ") + QString::number(p.stock) + QStringLiteral(" — ") +
                       st->money(p.prixAchat);
        return QString();
    };
    spec.onSelected = [st](const QVariant& v) {
        for (const Produit& p : st->produits())
            if (p.id == v.toString()) st->addProduit(p);
    };
    QWidget* field = MakeForm::autocomplete(spec, &edit);
    field->setObjectName(QStringLiteral("articleSearch"));
    edit->setPlaceholderText(bcfsTr("type_article_name"));
    // The search text is kept in the state because adding or removing an article rebuilds the
    // page, and this field with it.
    edit->setText(st->articleSearch());
    QObject::connect(edit, &QLineEdit::textEdited, edit, [st](const QString& t) { st->setArticleSearch(t); });
    l->addWidget(field);

    // An empty selection shows a hint pointing to the search above, not a banner counting zero.
    if (st->selection().empty()) {
        auto* empty = new QWidget;
        empty->setObjectName(QStringLiteral("noArticle"));
        QVBoxLayout* el = bcfsColumn(empty, bcfsSp().m);
        el->setContentsMargins(0, bcfsSp().x6, 0, bcfsSp().x6);
        el->addWidget(Icons::label(QStringLiteral("inventory_2"), Theme::greyLight, 56), 0, Qt::AlignHCenter);
        QLabel* title = bcfsText(bcfsTr("no_article_added"), bcfsInk(Theme::tokens().type.large, 700));
        title->setAlignment(Qt::AlignHCenter);
        el->addWidget(title);
        QLabel* hint = bcfsText(bcfsTr("search_add_articles_above"), CheckoutUiTheme::subtitle());
        hint->setAlignment(Qt::AlignHCenter);
        el->addWidget(hint);
        l->addWidget(empty);
    } else {
        l->addWidget(bcfsBanner(CountText::tr(QStringLiteral("po_items_selected"), st->selection().size())));
        for (const Produit& p : st->selection()) {
            QVBoxLayout* cl = nullptr;
            Card* card = bcfsCard(&cl);
            // There is nothing to enter on this step, so the head has room for the description and
            // a 60 pixel picture; the quantities step leaves the description out and uses 50.
            cl->addWidget(bcfsArticleHead(c, p, true, 60));
            l->addWidget(card);
        }
    }
    l->addStretch(1);
    return page;
}

// The quantities step: a banner with the running total, then a card of inputs for each chosen
// article, in the order of the selection.
QWidget* quantities(const Context& c) {
    auto* page = new QWidget;
    QVBoxLayout* l = bcfsColumn(page, bcfsSp().l);
    // One FormState serves all the cards. It belongs to the page, so each rebuild starts with an
    // empty set of fields filled again from the state.
    auto* fields = new FormState(page);
    auto* banner = new QWidget;
    Theme::setLook(banner, "paleCard");
    auto* bl = new QHBoxLayout(banner);
    bl->setContentsMargins(bcfsSp().l, bcfsSp().m, bcfsSp().l, bcfsSp().m);
    bl->addWidget(bcfsText(CountText::tr(QStringLiteral("po_items_to_set"), c.state.selection().size()), bcfsInk(Theme::tokens().type.body, 700)), 1);
    // Made through totalLabel so that it joins the form's list; it then changes with each
    // keystroke, as does the total in the footer.
    bl->addWidget(totalLabel(c, QStringLiteral("Total: ")));
    l->addWidget(banner);
    for (const Produit& p : c.state.selection()) l->addWidget(bcfsQuantityCard(c, *fields, p));
    l->addStretch(1);
    return page;
}

// The last step only displays what will be saved. Nothing here edits the state, so the texts are
// plain labels read once, and corrections are made by going back to an earlier step.
QWidget* summary(const Context& c) {
    auto* page = new QWidget;
    QVBoxLayout* l = bcfsColumn(page, bcfsSp().l);
    const BonCommandeFormState& st = c.state;
    l->addWidget(bcfsText(bcfsTr("verify_before_save"), bcfsInk(Theme::tokens().type.large, 700)));

    QVBoxLayout* sl = nullptr;
    QWidget* supplierBox = bcfsSummaryBox(&sl);
    supplierBox->setObjectName(QStringLiteral("summarySupplier"));
    sl->addWidget(bcfsText(bcfsTr("supplier"), bcfsInk(Theme::tokens().type.small, 700)));
    // Telephone and note are shown under the supplier's name. With no supplier chosen, the box
    // holds just its heading.
    if (const std::optional<Fournisseur>& f = st.supplier()) {
        sl->addWidget(bcfsText(f->nom, bcfsInk(Theme::tokens().type.control, 700)));
        if (f->telephone && !f->telephone->isEmpty()) sl->addWidget(bcfsText(*f->telephone, CheckoutUiTheme::subtitle()));
        if (!st.note().isEmpty()) {
            QLabel* note = bcfsText(bcfsTr("note") + QStringLiteral(": ") + st.note(), CheckoutUiTheme::subtitle());
            // setFont replaces the label's whole font, so the current one is copied and only its
            // slant changed; a new QFont would lose the subtitle's size and weight.
            QFont italic = note->font();
            italic.setItalic(true);
            note->setFont(italic);
            sl->addWidget(note);
        }
    }
    l->addWidget(supplierBox);

    QVBoxLayout* al = nullptr;
    QWidget* articlesBox = bcfsSummaryBox(&al);
    articlesBox->setObjectName(QStringLiteral("summaryArticles"));
    al->addLayout(bcfsPair(bcfsText(bcfsTr("articles_label"), bcfsInk(Theme::tokens().type.small, 700)),
                           bcfsText(CountText::tr(QStringLiteral("po_article_count"), qint64(st.selection().size())),
                                    CheckoutUiTheme::subtitle(), false)));
    // Name, amount and detail arrive from the state as finished text; nothing is calculated or
    // formatted here.
    for (const BonCommandeFormState::SummaryRow& row : st.summaryRows()) {
        al->addLayout(bcfsPair(bcfsText(row.nom, bcfsInk(Theme::tokens().type.body, 700)), bcfsText(row.amount, bcfsInk(Theme::tokens().type.body, 700), false)));
        al->addWidget(bcfsText(row.detail, CheckoutUiTheme::subtitle(Theme::tokens().type.caption)));
    }
    // An empty text means there is nothing to add after the rows, and the line is left out.
    if (const QString others = st.othersText(); !others.isEmpty()) al->addWidget(bcfsText(others, CheckoutUiTheme::subtitle()));
    l->addWidget(articlesBox);

    QVBoxLayout* tl = nullptr;
    QWidget* totalBox = bcfsSummaryBox(&tl);
    totalBox->setObjectName(QStringLiteral("summaryTotal"));
    // Not added to the list of total labels, since no field on this page can change the total.
    tl->addLayout(bcfsPair(bcfsText(bcfsTr("order_total"), bcfsInk(Theme::tokens().type.control, 700)),
                           bcfsText(st.money(st.total()), {Theme::font(Theme::tokens().type.title, 800), Theme::brand, 0}, false)));
    l->addWidget(totalBox);
    l->addStretch(1);
    return page;
}

}  // namespace BonCommandeFormSteps
