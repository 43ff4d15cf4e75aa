/*
 * Builds the bottom sheet that adds or edits a sale unit and runs its save. open() lays out the
 * header, a scrolling form and the action buttons; buildForm() puts every field into one FormState
 * under the unit's record keys, and save() reads the values back under those same keys, so the two
 * must stay in step. The screen's state supplies the currency and the base unit choices and does
 * the write, so the sheet depends on it for its whole life.
 */
#include "catalogue/conditionnement_keys.h"
#include "stock/ui/sale_unit_sheet.h"
#include "ui/fit_scroll.h"

#include "catalogue/sale_unit_form.h"
#include "foundation/app_translations.h"
#include "foundation/record_fields.h"
#include "stock/produit_detail_state.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/heading_kit.h"
#include "ui/form_state.h"
#include "ui/make_form.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace SaleUnitSheet {

namespace {
namespace U = ConditionnementKeys;
constexpr int kMaxWidth = 640;
constexpr double kHeightFactor = 0.82;

// Gives an empty string both when a unit is being added and when the stored value has no text
// form, so the field starts blank in either case.
QString textOf(const std::optional<docdb::Map>& unit, const QString& key) {
    return unit ? records::textForm(unit->value(key)).value_or(QString()) : QString();
}
// The base unit is stored as a map inside the unit, and its id alone is needed to preselect the
// combo. A base that is not a map gives an empty id.
QString baseIdOf(const std::optional<docdb::Map>& unit) {
    if (!unit) return {};
    const docdb::Value base = unit->value(U::uniteBase);
    return base.isMap() ? records::textForm(base.toMap().value(U::id)).value_or(QString()) : QString();
}

// The checks answer with a translation key, and an empty one means the text passed. It is returned
// empty without a lookup, so a passing field shows no message.
QString message(const QString& key) { return key.isEmpty() ? QString() : ::tr(key); }

// The validators keep a reference to form, so it must live as long as the fields do; open() makes
// it a child of the sheet that holds them.
QWidget* buildForm(ProduitDetailState& state, FormState& form, const std::optional<docdb::Map>& edited, bool compact) {
    const QString devise = state.boutique().devise;
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("sale_unit_form"));
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(10, 4, 10, 4);
    l->setSpacing(0);
    const QMargins pad(10, compact ? 6 : 8, 10, compact ? 6 : 8);

    MakeForm::TextFieldOptions nom;
    nom.initialValue = textOf(edited, U::nom);
    nom.validator = [](const QString& t) { return message(SaleUnitForm::checkRequired(t)); };
    nom.padding = pad;
    l->addWidget(MakeForm::textField(form, ::tr(QStringLiteral("unit_name")), U::nom, nom));

    MakeForm::TextFieldOptions prix;
    prix.money = true;
    prix.currencyCode = devise;
    prix.initialValue = textOf(edited, U::prixVente);
    prix.validator = [](const QString& t) { return message(SaleUnitForm::checkRequired(t)); };
    prix.padding = pad;
    l->addWidget(MakeForm::textField(form, ::tr(QStringLiteral("sale_price")), U::prixVente, prix));

    MakeForm::TextFieldOptions gros;
    gros.money = true;
    gros.currencyCode = devise;
    gros.initialValue = textOf(edited, U::prixGros);
    gros.padding = pad;
    l->addWidget(MakeForm::textField(form, ::tr(QStringLiteral("wholesale_price_optional")), U::prixGros, gros));

    MakeForm::TextFieldOptions seuil;
    seuil.initialValue = textOf(edited, U::seuilGros);
    // The threshold is judged together with the wholesale price, which is read from the form when
    // the check runs, so it is compared with what is typed now and not with the stored price.
    seuil.validator = [&form](const QString& t) {
        return message(SaleUnitForm::checkThreshold(form.raw(U::prixGros).toString(), t));
    };
    seuil.padding = pad;
    l->addWidget(MakeForm::textField(form, ::tr(QStringLiteral("wholesale_threshold_optional")), U::seuilGros, seuil));

    MakeForm::TextFieldOptions qty;
    qty.initialValue = textOf(edited, U::quantite);
    // Whether a quantity is needed depends on a base unit being chosen. That combo is only added
    // further down, which works because the form is read when the check runs, not here.
    qty.validator = [&form](const QString& t) {
        return message(SaleUnitForm::checkQuantity(t, !form.raw(U::uniteBase).toString().isEmpty()));
    };
    qty.padding = pad;
    l->addWidget(MakeForm::textField(form, ::tr(QStringLiteral("quantity")), U::quantite, qty));

    // The combo's value is the unit's id, which save() hands on as uniteBaseId; the name is only
    // what is shown.
    QList<MakeForm::ComboItem> items;
    for (const auto& line : state.unitLines()) items.append({line.id, line.nom});
    MakeForm::ComboOptions base;
    const QString baseId = baseIdOf(edited);
    // The initial value is left unset when there is no base unit, instead of being set to an empty
    // id that matches no item.
    if (!baseId.isEmpty()) base.initialValue = baseId;
    base.padding = pad;
    l->addWidget(MakeForm::comboBox(form, ::tr(QStringLiteral("base_unit")), items, U::uniteBase, base));
    l->addStretch();
    // On the sheet's white the fields take the pale, bordered look.
    for (QLineEdit* e : body->findChildren<QLineEdit*>()) Theme::setLook(e, "module");
    for (QComboBox* c : body->findChildren<QComboBox*>()) Theme::setLook(c, "module");
    return body;
}
}  // namespace

bool save(ProduitDetailState& state, FormState& form, const std::optional<docdb::Map>& edited) {
    // A field that fails its check stops the save here, before the wait display appears and before
    // the state is touched.
    if (!form.validate()) return false;
    const QVariantMap v = form.value();
    SaleUnitForm::Input in;
    in.nom = v.value(U::nom).toString();
    // The amounts are read with the currency buildForm() gave the money fields; the two must be
    // the same for the text to be understood as it was typed.
    in.prixVente = MakeForm::readMoneyFieldValue(v.value(U::prixVente), state.boutique().devise);
    in.prixGros = MakeForm::readMoneyFieldValue(v.value(U::prixGros), state.boutique().devise);
    in.seuilGros = v.value(U::seuilGros).toString();
    in.quantite = v.value(U::quantite).toString();
    in.uniteBaseId = v.value(U::uniteBase).toString();
    // The wait display is on only around the write and goes off before the outcome is examined, so
    // a refusal and a success both leave it off.
    MakeForm::waitWidget(true);
    const SaleUnitForm::Outcome outcome = state.saveUnit(in, edited);
    MakeForm::waitWidget(false);
    if (outcome.ok()) {
        // After an addition the form is emptied, ready for another unit; after an edit it keeps
        // the values just saved.
        if (!edited) form.reset();
        return true;
    }
    // The field's own check says it first; this covers a list changed under the sheet.
    if (!outcome.errorField.isEmpty()) form.validateField(outcome.errorField);
    return false;
}

BottomSheet* open(ProduitDetailState& state, const std::optional<docdb::Map>& edited, QWidget* host) {
    auto* sheet = new BottomSheet(host, kHeightFactor, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("sale_unit_sheet"));
    sheet->setMaxPanelWidth(kMaxWidth);
    // Taken once from the width the sheet has now, so a later resize does not change the spacing:
    // 599 is compact, 600 is not.
    const bool compact = sheet->width() < 600;
    auto* form = new FormState(sheet);
    auto* l = sheet->panelLayout();
    l->addWidget(HeadingKit::sheetHandle());
    l->addWidget(CheckoutUiTheme::sheetHeader(
        edited ? QStringLiteral("edit") : QStringLiteral("add"),
        edited ? ::tr(QStringLiteral("edit_sale_unit")) : ::tr(QStringLiteral("add_sale_unit")), {.compact = compact}));
    auto* scroll = new FitScroll(80);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget* body = buildForm(state, *form, edited, compact);
    scroll->setWidget(body);
    // The stretch gives the form the spare height, so the buttons added after it stay in view
    // below while a long form scrolls.
    l->addWidget(scroll, 1);
    auto* actions = CheckoutUiTheme::sheetActions(
        ::tr(QStringLiteral("cancel")), [sheet] { sheet->close(); },
        [&state, form, edited, sheet] {
            // The callback holds its own copy of the edited unit, so the caller's may go once
            // open() returns. Closing with true tells the opener that something was saved; cancel
            // closes without a value.
            if (save(state, *form, edited)) sheet->close(QVariant(true));
        },
        ::tr(QStringLiteral("save")), {.compact = compact});
    l->addWidget(actions);
    // The sheet writes through the screen's state: it goes when the screen goes.
    QObject::connect(&state, &QObject::destroyed, sheet, [sheet] { sheet->close(); });
    sheet->open();
    return sheet;
}

}  // namespace SaleUnitSheet
