/*
 * Builds the dialogs that interrupt scanning: the counted quantity, an unknown barcode, a code
 * typed by hand and a new product. Each builder fills a common frame, opens it and returns it,
 * while the buttons merely pass the answer to the state object. They don't close the dialog, which
 * is left to whoever holds the returned pointer. The callbacks keep references to the state, so it
 * has to outlive the dialog's use. A quantity error is pushed in through showQuantityError(),
 * whereas the new product dialog follows its state's changed signal.
 */
#include "stock_control/ui/inventaire_scan_dialogs.h"

#include "foundation/app_translations.h"
#include "stock_control/inventaire_new_product_state.h"
#include "stock_control/inventaire_scan_sheet_state.h"
#include "ui/field_box.h"
#include "ui/form_dialog.h"
#include "ui/form_state.h"
#include "ui/heading_kit.h"
#include "ui/make_form.h"
#include "ui/primary_button.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace {
using ScanDialogState = InventaireScanSheetState;

FormDialog* scanDialogFrame(QWidget* host, const QString& name) {
    auto* dialog = new FormDialog(host, 420, 0.9);
    dialog->setObjectName(name);
    QVBoxLayout* l = dialog->cardLayout();
    const int pad = Theme::tokens().spacing.x4;
    l->setContentsMargins(pad, pad, pad, pad);
    l->setSpacing(Theme::tokens().spacing.l);
    return dialog;
}

QLabel* scanDialogText(const QString& text, const HeadingKit::TextStyle& style, QWidget* parent, const QString& name = {}) {
    auto* label = HeadingKit::label(text, style, parent);
    label->setWordWrap(true);
    // Product names and scanned codes come through here, so they are shown literally and never
    // read as markup.
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty()) label->setObjectName(name);
    return label;
}

QLabel* scanDialogTitle(const QString& text, QWidget* parent) {
    return scanDialogText(text, HeadingKit::heading(Theme::tokens().type.title), parent, QStringLiteral("scanDialogTitle"));
}

// Made empty and hidden, to be filled through scanDialogSetError(). The fixed object name is how
// showQuantityError() finds it again, so a dialog should hold just one.
QLabel* scanDialogError(QWidget* parent) {
    auto* label = scanDialogText(QString(), HeadingKit::body(Theme::errorRed, Theme::tokens().type.small), parent,
                                 QStringLiteral("scanDialogError"));
    label->hide();
    return label;
}

void scanDialogSetError(QLabel* label, const QString& text) {
    label->setText(text);
    // An empty text hides the label, so it takes no line or spacing in the card when there is
    // nothing to report.
    label->setVisible(!text.isEmpty());
}

QPushButton* scanDialogButton(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(Theme::tokens().controls.tallButton);
    Theme::setLook(b, "sheetCancel");
    return b;
}

QLineEdit* scanDialogField(const QString& text, const QString& name, bool digits) {
    auto* edit = new QLineEdit(text);
    edit->setObjectName(name);
    if (digits) {
        // The validator keeps letters, signs and decimal points out, whether typed or pasted; the
        // input hint below only suggests a keypad on a touch keyboard. The pattern also matches an
        // empty text, so an empty quantity can still reach the state.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edit));
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
    }
    FieldLook::decorate(edit, QString(), QString(), QString(), FieldBox::Look::Module);
    return edit;
}

void scanDialogFocus(QLineEdit* edit, bool select) {
    // Waits for the next turn of the event loop, so the focus is set after the dialog has opened.
    // With the field as the timer's context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, edit, [edit, select] {
        edit->setFocus();
        // With the old value selected, the first digit typed replaces it.
        if (select) edit->selectAll();
    });
}
}  // namespace

namespace InventaireScanDialogs {

// Asks for the counted quantity of the product in the state's current question. The question is
// copied when the dialog is built, so later changes don't reach it, except an error passed on by
// showQuantityError().
FormDialog* quantity(QWidget* host, ScanDialogState& state) {
    // Without a pending question a blank one stands in, giving an empty title and an empty field
    // instead of reading an absent value.
    const ScanDialogState::QuantityQuestion q = state.quantityQuestion().value_or(ScanDialogState::QuantityQuestion{});
    FormDialog* dialog = scanDialogFrame(host, QStringLiteral("inventaireQuantityDialog"));
    QVBoxLayout* l = dialog->cardLayout();
    QWidget* card = dialog->card();
    QLabel* title = scanDialogTitle(q.nom, card);
    // Two lines at most: a long name keeps the count field in view.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    l->addWidget(title);
    l->addWidget(scanDialogText(T("inventory_scan_current_stock") + QStringLiteral(": ") + QString::number(q.stock),
                                HeadingKit::body(Theme::slate, Theme::tokens().type.body), card, QStringLiteral("quantityStock")));
    // No initial quantity leaves the field empty, whereas an initial 0 is shown as "0".
    QLineEdit* edit = scanDialogField(q.initial ? QString::number(*q.initial) : QString(), QStringLiteral("quantityField"), true);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFont(Theme::font(Theme::tokens().type.headline, 700));
    l->addWidget(new FieldBox(T("inventory_scan_enter_qty"), edit, FieldBox::Look::Module, card));
    QLabel* error = scanDialogError(card);
    l->addWidget(error);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(Theme::tokens().spacing.base);
    QPointer<FormDialog> self(dialog);
    QPushButton* cancel = scanDialogButton(T("cancel"), QStringLiteral("quantityCancel"), card);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [&state] { state.cancelQuantity(); });
    actions->addWidget(cancel, 1);
    // The text goes over as typed; reading it as a number and judging it is left to
    // submitQuantity().
    auto* save = PrimaryButton::make(T("save"), [&state, edit] { state.submitQuantity(edit->text()); });
    save->setObjectName(QStringLiteral("quantitySave"));
    actions->addWidget(save, 1);
    // Enter goes through the button's click, so both ways of saving share one path.
    QObject::connect(edit, &QLineEdit::returnPressed, save, &QPushButton::click);
    l->addLayout(actions);
    dialog->open();
    scanDialogFocus(edit, true);
    return dialog;
}

// Copies the pending question's error into the open dialog, leaving the typed quantity in place.
// It does nothing when there is no dialog or the question is already settled, and an empty error
// hides the line again.
void showQuantityError(FormDialog* dialog, ScanDialogState& state) {
    if (!dialog || !state.quantityQuestion()) return;
    if (auto* error = dialog->findChild<QLabel*>(QStringLiteral("scanDialogError"))) scanDialogSetError(error, state.quantityQuestion()->error);
}

// Asks what to do with a code that matches no product. Creating and attaching are offered only
// when the state allows them, each independently of the other.
FormDialog* unknown(QWidget* host, ScanDialogState& state) {
    FormDialog* dialog = scanDialogFrame(host, QStringLiteral("inventaireUnknownDialog"));
    // A tap beside it would lose the code: only its buttons answer.
    dialog->setDismissible(false);
    QVBoxLayout* l = dialog->cardLayout();
    QWidget* card = dialog->card();
    l->addWidget(scanDialogTitle(T("inventory_unknown_barcode_title"), card));
    l->addWidget(scanDialogText(AppTranslations::trParams(QStringLiteral("inventory_unknown_barcode_body"), {{QStringLiteral("code"), state.unknownCode()}}),
                                HeadingKit::body(Theme::darkText, Theme::tokens().type.body), card, QStringLiteral("unknownBody")));
    if (state.canAttach())
        l->addWidget(scanDialogText(T("inventory_attach_barcode_hint"), HeadingKit::body(Theme::slate, Theme::tokens().type.caption), card,
                                    QStringLiteral("unknownHint")));
    auto* actions = new QVBoxLayout;
    actions->setSpacing(Theme::tokens().spacing.m);
    if (state.canCreate()) {
        auto* create = PrimaryButton::make(T("inventory_create_product_auto"),
                                           [&state] { state.answerUnknown(ScanDialogState::UnknownAnswer::create); });
        create->setObjectName(QStringLiteral("unknownCreate"));
        actions->addWidget(create);
    }
    if (state.canAttach()) {
        QPushButton* attach = scanDialogButton(T("inventory_attach_barcode"), QStringLiteral("unknownAttach"), card);
        QObject::connect(attach, &QPushButton::clicked, dialog, [&state] { state.answerUnknown(ScanDialogState::UnknownAnswer::attach); });
        actions->addWidget(attach);
    }
    // Offered without a condition: the dialog can't be dismissed by a tap beside it, so this
    // leaves an answer even to someone who may neither create nor attach.
    QPushButton* ignore = scanDialogButton(T("inventory_ignore_barcode"), QStringLiteral("unknownIgnore"), card);
    QObject::connect(ignore, &QPushButton::clicked, dialog, [&state] { state.answerUnknown(ScanDialogState::UnknownAnswer::ignore); });
    actions->addWidget(ignore);
    l->addLayout(actions);
    dialog->open();
    return dialog;
}

// Takes a barcode typed by hand. Cancelling answers with nullopt, which the state can tell apart
// from an empty code sent by the add button.
FormDialog* manual(QWidget* host, ScanDialogState& state) {
    FormDialog* dialog = scanDialogFrame(host, QStringLiteral("inventaireManualDialog"));
    QVBoxLayout* l = dialog->cardLayout();
    QWidget* card = dialog->card();
    l->addWidget(scanDialogTitle(T("scan_barcode"), card));
    // Not limited to digits, since barcodes can contain letters.
    QLineEdit* edit = scanDialogField(QString(), QStringLiteral("manualField"), false);
    edit->setPlaceholderText(T("barcode_code"));
    l->addWidget(new FieldBox(T("barcode_code"), edit, FieldBox::Look::Module, card));
    auto* actions = new QHBoxLayout;
    actions->setSpacing(Theme::tokens().spacing.base);
    QPushButton* cancel = scanDialogButton(T("cancel"), QStringLiteral("manualCancel"), card);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [&state] { state.answerManual(std::nullopt); });
    actions->addWidget(cancel, 1);
    // Spaces around the code are cut, so " 123 " is sent as "123"; spaces inside it stay.
    auto* add = PrimaryButton::make(T("add"), [&state, edit] { state.answerManual(edit->text().trimmed()); });
    add->setObjectName(QStringLiteral("manualAdd"));
    actions->addWidget(add, 1);
    QObject::connect(edit, &QLineEdit::returnPressed, add, &QPushButton::click);
    l->addLayout(actions);
    dialog->open();
    scanDialogFocus(edit, false);
    return dialog;
}

// Collects a new product for the scanned code. The inputs write into a shared Fields object as
// they change, and the state decides on loading, categories and errors, which the refresh function
// below copies into the widgets.
FormDialog* newProduct(QWidget* host, InventaireNewProductState& state) {
    FormDialog* dialog = scanDialogFrame(host, QStringLiteral("inventaireNewProductDialog"));
    dialog->setDismissible(false);
    QVBoxLayout* l = dialog->cardLayout();
    QWidget* card = dialog->card();
    l->addWidget(scanDialogTitle(T("inventory_new_product_title"), card));
    l->addWidget(scanDialogText(state.code(), HeadingKit::body(Theme::grey, Theme::tokens().type.small), card, QStringLiteral("newProductCode")));

    // Shared by the inputs' callbacks and the save button, all of which outlive this function; the
    // last of them to go frees it.
    auto fields = std::make_shared<InventaireNewProductState::Fields>();
    QLineEdit* nom = scanDialogField(QString(), QStringLiteral("newProductName"), false);
    QObject::connect(nom, &QLineEdit::textChanged, dialog, [fields](const QString& t) { fields->nom = t; });
    l->addWidget(new FieldBox(T("product_name"), nom, FieldBox::Look::Module, card));
    QLabel* error = scanDialogError(card);
    l->addWidget(error);

    auto* loading = new QProgressBar(card);
    loading->setObjectName(QStringLiteral("newProductLoading"));
    // A range from 0 to 0 makes Qt show a moving busy bar, as the loading time isn't known.
    loading->setRange(0, 0);
    loading->setTextVisible(false);
    loading->setFixedHeight(Theme::tokens().spacing.xs);
    Theme::setLook(loading, "meter");
    l->addWidget(loading);

    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("newProductCategory"));
    auto* comboBox = new FieldBox(T("category"), combo, FieldBox::Look::Module, card);
    l->addWidget(comboBox);
    QLineEdit* nouvelle = scanDialogField(QString(), QStringLiteral("newProductNewCategory"), false);
    QObject::connect(nouvelle, &QLineEdit::textChanged, dialog, [fields](const QString& t) { fields->nouvelleCategorie = t; });
    auto* nouvelleBox = new FieldBox(T("inventory_new_category_name"), nouvelle, FieldBox::Look::Module, card);
    l->addWidget(nouvelleBox);

    auto* form = new FormState(dialog);
    // Makes one price field and ties it to the member of Fields it is given, so both prices share
    // the code. The outer lambda may capture by reference because it is only called here, but
    // onChanged runs later and therefore takes fields and member by value.
    const auto money = [&](const char* label, const QString& name, QString InventaireNewProductState::Fields::*member) {
        MakeForm::TextFieldOptions o;
        o.money = true;
        o.currencyCode = state.currency();
        o.keyboardType = Qt::ImhDigitsOnly;
        o.look = FieldBox::Look::Module;
        o.padding = QMargins();
        o.onChanged = [fields, member](const QString& t) { (*fields).*member = t; };
        QWidget* w = MakeForm::textField(*form, T(label), name, o);
        w->setObjectName(name);
        l->addWidget(w);
    };
    money("sale_price", QStringLiteral("newProductSalePrice"), &InventaireNewProductState::Fields::prixVente);
    money("purchase_price", QStringLiteral("newProductPurchasePrice"), &InventaireNewProductState::Fields::prixAchat);
    QLineEdit* qty = scanDialogField(QString(), QStringLiteral("newProductQuantity"), true);
    QObject::connect(qty, &QLineEdit::textChanged, dialog, [fields](const QString& t) { fields->quantite = t; });
    l->addWidget(new FieldBox(T("inventory_scan_enter_qty"), qty, FieldBox::Look::Module, card));

    auto* actions = new QHBoxLayout;
    actions->setSpacing(Theme::tokens().spacing.base);
    QPushButton* cancel = scanDialogButton(T("cancel"), QStringLiteral("newProductCancel"), card);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [&state] { state.cancel(); });
    actions->addWidget(cancel, 1);
    // The values are read at the click, so the state receives what the inputs hold then, including
    // a new category name typed before that field was hidden.
    auto* save = PrimaryButton::make(T("save"), [&state, fields] { state.submit(*fields); });
    save->setObjectName(QStringLiteral("newProductSave"));
    actions->addWidget(save, 1);
    l->addLayout(actions);

    // Turns null when the state is destroyed, which the refresh function and the category handler
    // test before they use it.
    QPointer<InventaireNewProductState> watched(&state);
    // Brings the widgets in line with the state and can run any number of times. It captures
    // copies of the pointers, since it goes on serving the changed signal after this function has
    // returned.
    const auto refresh = [=] {
        if (!watched) return;
        loading->setVisible(watched->loading());
        save->setEnabled(!watched->loading());
        comboBox->setVisible(!watched->loading());
        // Filled once, when loading is over and the box is still empty; later signals keep the
        // items. The entry for a new category comes last and carries a special value in place of
        // an id.
        if (!watched->loading() && combo->count() == 0) {
            // Adding the first item to an empty box makes it current and emits
            // currentIndexChanged, which would overwrite the state's selection with that first
            // category.
            const QSignalBlocker quiet(combo);
            for (const Categorie& c : watched->categories()) combo->addItem(c.nom, c.id);
            if (watched->offersNewCategory()) combo->addItem(T("inventory_new_category"), InventaireNewProductState::newCategoryValue);
        }
        const int at = combo->findData(watched->selection());
        // findData() gives -1 for a selection that isn't in the box, and the box then stays as it
        // is. The blocker keeps a change that came from the state from being sent back to it as a
        // user's choice.
        if (at >= 0 && combo->currentIndex() != at) {
            const QSignalBlocker quiet(combo);
            combo->setCurrentIndex(at);
        }
        nouvelleBox->setVisible(watched->showsNewCategoryField());
        scanDialogSetError(error, watched->error());
    };
    QObject::connect(combo, &QComboBox::currentIndexChanged, dialog, [watched, combo](int i) {
        // The index is -1 when nothing is current, and there is no id to pass on then.
        if (watched && i >= 0) watched->select(combo->itemData(i).toString());
    });
    QObject::connect(&state, &InventaireNewProductState::changed, dialog, refresh);
    // Called once by hand, as the signal only reports later changes: this sets the first look,
    // loading or ready, before the dialog opens.
    refresh();
    dialog->open();
    scanDialogFocus(nom, false);
    return dialog;
}

}  // namespace InventaireScanDialogs
