/*
 * Builds the bottom sheets through which lines enter or change in a free invoice: a product
 * picker, the quantity step it leads to, a manual line and a line edit. Each sheet sets up its
 * fields and opens without waiting for the user, so the invoice changes later, in callbacks that
 * first check that the sheet and the state still exist. A submit validates the typed text before
 * it calls the state, and a toast reports success. The toast centre is captured by reference and
 * must outlive the sheets.
 */
#include "documents/ui/free_invoice_sheets.h"

#include "catalogue/produit_keys.h"
#include "catalogue/produit_pictures.h"
#include "documents/free_invoice_produits.h"
#include "documents/free_invoice_state.h"
#include "foundation/app_translations.h"
#include "foundation/money_field.h"
#include "foundation/offline_safe.h"
#include "foundation/percent_text.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/make_form.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace FreeInvoiceSheets {

namespace {

QLabel* text(const QString& t, int size, int weight, Theme::Tone tone, QWidget* parent = nullptr) {
    auto* l = new QLabel(t, parent);
    // Product and line names pass through here; plain text keeps Qt from reading markup in them as
    // formatting.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    Theme::setText(l, size, weight, tone);
    return l;
}

QLabel* errorLabel(const QString& name) {
    auto* l = text(QString(), Theme::tokens().type.caption, 400, Theme::Tone::error);
    l->setObjectName(name);
    l->hide();
    return l;
}

// An empty message hides the label, so visibility doubles as the result of a check: the
// manual-line and line-edit submits read isVisible() to decide whether to stop. Qt reports a
// widget visible only when its parents are shown too, so that test holds only while the sheet is
// on screen.
void showError(QLabel* l, const QString& message) {
    l->setText(message);
    l->setVisible(!message.isEmpty());
}

QLineEdit* field(const QString& name, const QString& placeholder, const QString& initial = {}) {
    auto* e = new QLineEdit(initial);
    e->setObjectName(name);
    e->setPlaceholderText(placeholder);
    e->setMinimumHeight(40);
    Theme::setLook(e, "formField slim");
    return e;
}

// The layout hands w over to the returned box, which then owns it. Callers place the error label
// after the box, so it appears under the field.
QWidget* labelled(const QString& label, QWidget* w) {
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(text(label, Theme::tokens().type.caption, 600, Theme::Tone::slate));
    l->addWidget(w);
    return box;
}

// "Montant invalide" or the minimum's text; empty when the price reads and is at least 1.
QString priceError(const QString& typed, const QString& devise) {
    // Blanks alone count as missing, so two spaces give the required-field text and never reach
    // the minimum check.
    if (typed.trimmed().isEmpty()) return T(QStringLiteral("field_required"));
    return MoneyField::minValidator(devise)(typed);
}

QString vatLabel() {
    // The invoices' label carries the rate; this field names only the tax.
    QString label = T(QStringLiteral("vat_rate"));
    // Removes a bracketed part only if it holds the {rate} placeholder, with the spaces before it:
    // "VAT ({rate}%)" becomes "VAT", while "VAT (optional)" stays whole.
    label.remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\{rate\\}[^)]*\\)")));
    return label.trimmed();
}

BottomSheet* newSheet(QWidget* host, double factor, BottomSheet::Height mode, const QString& name) {
    auto* sheet = new BottomSheet(host, factor, mode);
    sheet->setObjectName(name);
    sheet->setMaxPanelWidth(620);
    return sheet;
}

}  // namespace

// The sheet opens with a loading text while a background task reads the shop's products. Once they
// arrive, the search filters them in memory, and activating a row opens the quantity sheet on top
// with this one still open beneath it.
BottomSheet* openProductPicker(QWidget* host, FreeInvoiceState& state, const docdb::Database& db, WriteGuardService& writeGuard,
                               ToastCenter& toasts) {
    BottomSheet* sheet = newSheet(host, 0.8, BottomSheet::Height::Exact, QStringLiteral("freeInvoiceProductPicker"));
    QPointer<BottomSheet> guard(sheet);
    sheet->panelLayout()->addWidget(CheckoutUiTheme::sheetHeader(QStringLiteral("inventory_2"), T(QStringLiteral("select_product"))));
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(16, 4, 16, 8);
    auto* status = text(QString(), Theme::tokens().type.body, 400, Theme::Tone::slate);
    status->setObjectName(QStringLiteral("pickerStatus"));
    auto* search = field(QStringLiteral("pickerSearch"), T(QStringLiteral("search_product")));
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("pickerList"));
    Theme::setLook(list, "pickList");
    l->addWidget(search);
    l->addWidget(status);
    l->addWidget(list, 1);
    sheet->panelLayout()->addWidget(body, 1);
    // The confirm callback is left empty because a product is added by choosing its row.
    sheet->panelLayout()->addWidget(CheckoutUiTheme::sheetActions(T(QStringLiteral("cancel")), [guard] { if (guard) guard->close(); },
                                                                  {}, T(QStringLiteral("add"))));
    status->setText(T(QStringLiteral("loading")));
    // The search stays hidden until the load brings at least one product, and so also after a
    // failed load.
    search->hide();

    // products keeps the whole load and shown the rows now listed. Both are shared because the
    // callbacks and the load go on using them after this function has returned.
    auto products = std::make_shared<std::vector<docdb::Map>>();
    auto shown = std::make_shared<std::vector<docdb::Map>>();
    const QString devise = state.devise();
    // Refills shown and the list together and in the same order, so that list row n is always
    // element n of shown; the activation handler depends on this to find the product.
    auto refill = [list, status, products, shown, search, devise] {
        *shown = FreeInvoiceProduits::filter(*products, search->text());
        list->clear();
        for (const docdb::Map& p : *shown) {
            // Only a non-empty string is printed as the code; a value of another type, such as a
            // number, shows as N/A.
            const docdb::Value code = p.value(QStringLiteral("code"));
            QString line = p.value(ProduitKeys::nom).toString() + QLatin1Char('\n') + T(QStringLiteral("code")) + QStringLiteral(": ") +
                           (code.isString() && !code.toString().isEmpty() ? code.toString() : QStringLiteral("N/A")) + QStringLiteral("  ·  ") +
                           T(QStringLiteral("price")) + QStringLiteral(": ") + devise + QLatin1Char(' ') +
                           MoneyField::textOfStored(Commande::parseMoneyField(p.value(QStringLiteral("prix_vente"))), MoneyField::decimalsOf(devise));
            // The test is whether a stock value exists, not how large it is: a stock of 0 is
            // printed, and the part is left out only when there is none.
            if (const auto stock = FreeInvoiceState::stockOf(p))
                line += QStringLiteral("  ·  ") + T(QStringLiteral("stock")) + QStringLiteral(": ") + QString::number(*stock);
            list->addItem(line);
        }
        const bool none = shown->empty();
        // An empty list under an empty search means there is nothing to offer, while an empty list
        // under typed text means nothing matched. With rows to show, the status is cleared and
        // hidden, which also removes the loading text.
        status->setText(none ? T(search->text().isEmpty() ? QStringLiteral("no_product_available") : QStringLiteral("no_product_found")) : QString());
        status->setVisible(none);
    };
    QObject::connect(search, &QLineEdit::textChanged, list, [refill](const QString&) { refill(); });
    FreeInvoiceState* target = &state;
    // The raw pointer cannot tell when the state is destroyed, so each callback tests alive before
    // it uses target.
    QPointer<FreeInvoiceState> alive(&state);
    QObject::connect(list, &QListWidget::itemActivated, list, [guard, host, target, alive, shown, list, &toasts](QListWidgetItem* item) {
        if (!guard || !alive) return;
        const int row = list->row(item);
        if (row >= 0 && row < int(shown->size())) openQuantity(host, *target, (*shown)[row], guard, toasts);
    });
    QObject::connect(list, &QListWidget::itemClicked, list, [list](QListWidgetItem* item) { emit list->itemActivated(item); });

    // This coroutine lambda captures nothing on purpose to keep: what it needs comes in as
    // parameters, which are copied into the coroutine's frame, whereas captures would die with the
    // local lambda when the function returns. writes is still a reference and must outlive the
    // load.
    auto read = [](QPointer<BottomSheet> g, docdb::Database db, WriteGuardService& writes, QString shopId, std::shared_ptr<std::vector<docdb::Map>> into, QLabel* st, QLineEdit* s,
                   std::function<void()> done) -> QCoro::Task<void> {
        try {
            QCoro::Task<std::vector<docdb::Map>> load = FreeInvoiceProduits::load(std::move(db), writes, shopId);
            std::vector<docdb::Map> got = co_await load;
            // The sheet may have gone during the wait, and the status, search and list widgets
            // with it, so nothing of theirs is touched before this check.
            if (!g) co_return;
            *into = std::move(got);
            s->setVisible(!into->empty());
            // Runs refill, which draws the first list and replaces the loading text.
            done();
        } catch (const std::exception& e) {
            // The same check is needed on failure, since the error text goes into a label of the
            // sheet.
            if (!g) co_return;
            st->setText(T(QStringLiteral("error")) + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        }
    };
    runInBackground(read(guard, db, writeGuard, state.boutique().id, products, status, search, refill), logBackgroundFailure(QStringLiteral("freeInvoice.products")));
    sheet->open();
    return sheet;
}

// Asks how many of the product to add. A refusal by the state leaves this sheet open for another
// try; success closes it and then the picker, if one was passed and still exists.
BottomSheet* openQuantity(QWidget* host, FreeInvoiceState& state, const docdb::Map& product, BottomSheet* picker, ToastCenter& toasts) {
    BottomSheet* sheet = newSheet(host, 0.7, BottomSheet::Height::FitContent, QStringLiteral("freeInvoiceQuantity"));
    QPointer<BottomSheet> guard(sheet);
    QPointer<BottomSheet> pickerGuard(picker);
    auto* title = text(product.value(ProduitKeys::nom).toString(), Theme::tokens().type.title, 700, Theme::Tone::ink);
    // Caps a long name at two lines plus 8 pixels: with a line spacing of 20 the title is at most
    // 48 high.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 8);
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(16, 12, 16, 8);
    l->setSpacing(8);
    l->addWidget(title);
    const QString devise = state.devise();
    l->addWidget(text(QStringLiteral("Prix: ") + devise + QLatin1Char(' ') +
                          MoneyField::textOfStored(Commande::parseMoneyField(product.value(QStringLiteral("prix_vente"))),
                                                   MoneyField::decimalsOf(devise)),
                      Theme::tokens().type.body, 400, Theme::Tone::slate));
    if (const auto stock = FreeInvoiceState::stockOf(product))
        l->addWidget(text(QStringLiteral("Stock disponible: ") + QString::number(*stock), Theme::tokens().type.body, 400, Theme::Tone::slate));
    auto* qty = field(QStringLiteral("quantite"), QString(), QStringLiteral("1"));
    qty->setInputMethodHints(Qt::ImhDigitsOnly);
    l->addWidget(labelled(QStringLiteral("Quantité"), qty));
    QLabel* error = errorLabel(QStringLiteral("quantiteError"));
    l->addWidget(error);
    sheet->panelLayout()->addWidget(body);

    FreeInvoiceState* target = &state;
    QPointer<FreeInvoiceState> alive(&state);
    // The reference may point into the picker's shown list, which each search replaces, so the
    // callback keeps its own copy of the product.
    const docdb::Map p = product;
    auto add = [guard, pickerGuard, target, alive, qty, error, p, &toasts] {
        if (!guard || !alive) return;
        const QString err = FreeInvoiceState::validateQuantite(qty->text());
        showError(error, err);
        if (!err.isEmpty()) return;
        // toLongLong() gives 0 for text it cannot read, so the quantity must have passed
        // validation first.
        const FreeInvoiceNotice n = target->addProduct(p, qty->text().trimmed().toLongLong());
        if (!n.ok) {
            MakeForm::errorMessage(toasts, n.message, n.title);
            return;
        }
        // Success closes with true, whereas the cancel button calls close() without an argument.
        guard->close(true);
        if (pickerGuard) pickerGuard->close(true);
        MakeForm::successMessage(toasts, n.message, n.title);
    };
    sheet->panelLayout()->addWidget(CheckoutUiTheme::sheetActions(QStringLiteral("Annuler"), [guard] { if (guard) guard->close(); }, add,
                                                                  T(QStringLiteral("add"))));
    sheet->open();
    qty->setFocus();
    // With the initial 1 selected, typing 5 gives 5 and not 15 or 51.
    qty->selectAll();
    return sheet;
}

// Collects a line that has no catalogue product behind it: name, price, quantity, VAT rate and an
// optional comment. The add callback hands them to the state only when the first three pass their
// checks.
BottomSheet* openManualLine(QWidget* host, FreeInvoiceState& state, ToastCenter& toasts) {
    BottomSheet* sheet = newSheet(host, 0.8, BottomSheet::Height::Exact, QStringLiteral("freeInvoiceManualLine"));
    QPointer<BottomSheet> guard(sheet);
    sheet->panelLayout()->addWidget(CheckoutUiTheme::sheetHeader(QStringLiteral("edit_note"), T(QStringLiteral("add_manual_line"))));
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(16, 4, 16, 8);
    l->setSpacing(8);
    const QString devise = state.devise();
    auto* nom = field(QStringLiteral("nom"), QString());
    auto* prix = field(QStringLiteral("prix"), QString());
    prix->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* qty = field(QStringLiteral("quantite"), QString(), QStringLiteral("1"));
    qty->setInputMethodHints(Qt::ImhDigitsOnly);
    auto* rate = new QComboBox;
    rate->setObjectName(QStringLiteral("tva"));
    rate->setMinimumHeight(40);
    // Each entry shows the rate as formatted text and carries the number itself as item data, so
    // the submit reads the rate without parsing the label.
    for (double r : FreeInvoiceState::rateChoices())
        rate->addItem(T(QStringLiteral("vat")) + QLatin1Char(' ') +
                          Money::formatPercent(r, 2), r);
    auto* comment = field(QStringLiteral("commentaire"), QString());
    QLabel* nomError = errorLabel(QStringLiteral("nomError"));
    QLabel* prixError = errorLabel(QStringLiteral("prixError"));
    QLabel* qtyError = errorLabel(QStringLiteral("quantiteError"));
    l->addWidget(labelled(QStringLiteral("Nom du produit/service *"), nom));
    l->addWidget(nomError);
    // Price and quantity share the row equally, each in its own column so that its error appears
    // directly beneath it.
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(labelled(T(QStringLiteral("unit_price_lower")) + QStringLiteral(" *") + QStringLiteral(" (") + devise + QLatin1Char(')'), prix));
    left->addWidget(prixError);
    auto* right = new QVBoxLayout;
    right->addWidget(labelled(T(QStringLiteral("quantity")), qty));
    right->addWidget(qtyError);
    row->addLayout(left, 1);
    row->addLayout(right, 1);
    l->addLayout(row);
    l->addWidget(labelled(vatLabel(), rate));
    l->addWidget(labelled(T(QStringLiteral("comment_optional")), comment));
    // The body fills the sheet's remaining height; the stretch takes up the spare room and keeps
    // the fields together at the top.
    l->addStretch(1);
    sheet->panelLayout()->addWidget(body, 1);

    FreeInvoiceState* target = &state;
    QPointer<FreeInvoiceState> alive(&state);
    auto add = [guard, target, alive, nom, prix, qty, rate, comment, nomError, prixError, qtyError, devise, &toasts] {
        if (!guard || !alive) return;
        // The three checks all run before the return below, so a user who left several fields
        // wrong sees every error at once.
        showError(nomError, nom->text().trimmed().isEmpty() ? T(QStringLiteral("field_required")) : QString());
        showError(prixError, priceError(prix->text(), devise));
        showError(qtyError, FreeInvoiceState::validateQuantite(qty->text()));
        if (nomError->isVisible() || prixError->isVisible() || qtyError->isVisible()) return;
        // The price is parsed with the same currency that priceError used, and value_or(0) only
        // unwraps a text that has already passed that check.
        const FreeInvoiceNotice n = target->addManualLine(nom->text(), MoneyField::parse(prix->text(), devise).value_or(0),
                                                          qty->text().trimmed().toLongLong(), rate->currentData().toDouble(),
                                                          comment->text());
        guard->close(true);
        MakeForm::successMessage(toasts, n.message, n.title);
    };
    sheet->panelLayout()->addWidget(CheckoutUiTheme::sheetActions(QStringLiteral("Annuler"), [guard] { if (guard) guard->close(); }, add,
                                                                  T(QStringLiteral("add"))));
    sheet->open();
    nom->setFocus();
    return sheet;
}

// Changes the price and quantity of an existing line; the name is only displayed. An index outside
// the list opens nothing and returns null, so callers must allow for that.
BottomSheet* openLineEdit(QWidget* host, FreeInvoiceState& state, int index, ToastCenter& toasts) {
    if (index < 0 || index >= state.lignes().size()) return nullptr;
    const FreeInvoiceLine line = state.lignes()[index];
    BottomSheet* sheet = newSheet(host, 0.7, BottomSheet::Height::FitContent, QStringLiteral("freeInvoiceLineEdit"));
    QPointer<BottomSheet> guard(sheet);
    sheet->panelLayout()->addWidget(CheckoutUiTheme::sheetHeader(QStringLiteral("edit"), T(QStringLiteral("free_invoice_edit_line"))));
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(16, 4, 16, 8);
    l->setSpacing(8);
    l->addWidget(text(line.nom, Theme::tokens().type.large, 700, Theme::Tone::ink));
    const QString devise = state.devise();
    // The stored price is written with the currency's number of decimals, and apply reads the
    // field back with the same currency.
    auto* prix = field(QStringLiteral("prix"), QString(), MoneyField::textOfStored(line.prixVente, MoneyField::decimalsOf(devise)));
    auto* qty = field(QStringLiteral("quantite"), QString(), QString::number(line.quantite));
    QLabel* prixError = errorLabel(QStringLiteral("prixError"));
    QLabel* qtyError = errorLabel(QStringLiteral("quantiteError"));
    l->addWidget(labelled(T(QStringLiteral("unit_price_lower")) + QStringLiteral(" * (") + devise + QLatin1Char(')'), prix));
    l->addWidget(prixError);
    l->addWidget(labelled(T(QStringLiteral("quantity")), qty));
    l->addWidget(qtyError);
    sheet->panelLayout()->addWidget(body);
    FreeInvoiceState* target = &state;
    QPointer<FreeInvoiceState> alive(&state);
    // The callback keeps the line's position, not the line, so index must still refer to the same
    // line when the user applies the change.
    auto apply = [guard, target, alive, index, prix, qty, prixError, qtyError, devise, &toasts] {
        if (!guard || !alive) return;
        showError(prixError, priceError(prix->text(), devise));
        showError(qtyError, FreeInvoiceState::validateQuantite(qty->text()));
        if (prixError->isVisible() || qtyError->isVisible()) return;
        const FreeInvoiceNotice n =
            target->editLine(index, MoneyField::parse(prix->text(), devise).value_or(0), qty->text().trimmed().toLongLong());
        guard->close(true);
        // The sheet is closed by now whatever the state answered; the toast appears only when the
        // edit was accepted.
        if (n.ok) MakeForm::successMessage(toasts, n.message, n.title);
    };
    sheet->panelLayout()->addWidget(CheckoutUiTheme::sheetActions(T(QStringLiteral("cancel")), [guard] { if (guard) guard->close(); }, apply,
                                                                  T(QStringLiteral("apply_update"))));
    sheet->open();
    return sheet;
}

}  // namespace FreeInvoiceSheets
