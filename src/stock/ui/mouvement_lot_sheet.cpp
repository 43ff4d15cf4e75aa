// The lot sheet of the movement form: a lot number and an expiry date for each product that
// tracks expiry and has none yet.
#include "catalogue/lot_produit.h"
#include "foundation/app_translations.h"
#include "stock/ui/mouvement_form_page.h"
#include "ui/bottom_sheet.h"
#include "ui/heading_kit.h"
#include "ui/form_state.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/primary_button.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

// Builds a new form and sheet for the products, then suspends until the sheet closes; the caller
// gets true once confirmLots has stored the entries. A sheet left open by an earlier call is
// closed with false first, so that call ends unconfirmed.
QCoro::Task<bool> MouvementFormPage::lotSheet(std::vector<Produit> produits) {
    if (lotSheet_) lotSheet_->close(false);
    lotProducts_ = std::move(produits);
    if (lotForm_) lotForm_->deleteLater();
    lotForm_ = new FormState(this);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("lotSheetBody"));
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(16, 8, 16, 8);
    l->setSpacing(10);
    auto* intro = HeadingKit::label(T("lot_info_required"), HeadingKit::body(), body);
    intro->setWordWrap(true);
    l->addWidget(intro);
    for (const Produit& p : lotProducts_) {
        auto* block = new Card(body);
        block->setObjectName(QStringLiteral("lotBlock"));
        auto* bl = new QVBoxLayout(block);
        const QMargins sm = Card::shadowMargins();
        bl->setContentsMargins(sm.left() + 12, sm.top() + 10, sm.right() + 12, sm.bottom() + 10);
        bl->setSpacing(6);
        auto* name = HeadingKit::label(p.nom, HeadingKit::heading(15), block);
        name->setWordWrap(true);
        bl->addWidget(name);
        bl->addWidget(HeadingKit::label(T("lot_qty") + QStringLiteral(": ") + QString::number(form_->produitTotal(p.id)),
                                      HeadingKit::body(), block));
        const std::optional<MouvementForm::LotInfo> known = form_->lotInfo(p.id);
        MakeForm::TextFieldOptions numero;
        numero.initialValue = known ? known->numeroLot : QString();
        // The product id in the key keeps the fields of several products apart within one form.
        // confirmLots builds the same two keys to read the values back, so the prefixes must match
        // there.
        bl->addWidget(MakeForm::textField(*lotForm_, T("lot_number"), QStringLiteral("numero_lot_") + p.id, numero));
        MakeForm::DateOptions date;
        // Lot data already held by form_ fills the fields again; a stored date that does not parse
        // leaves the picker without a start value.
        if (known && !known->datePeremption.isEmpty()) {
            const std::optional<QDateTime> d = LotProduit::parseDate(known->datePeremption);
            if (d) date.initialValue = d->date();
        }
        // An empty string means the value is accepted. Only the date gets a validator here, so the
        // lot number may stay empty.
        date.validator = [](const QVariant& v) { return v.toDate().isValid() ? QString() : AppTranslations::tr(QStringLiteral("required")); };
        bl->addWidget(MakeForm::dateOnlyPicker(*lotForm_, T("expiry_date"), QStringLiteral("date_peremption_") + p.id, date));
        l->addWidget(block);
    }
    l->addStretch(1);
    auto* confirm = PrimaryButton::make(T("confirm"), [this] {
        // A failed confirmLots leaves the sheet open.
        if (confirmLots() && lotSheet_) lotSheet_->close(true);
    });
    confirm->setObjectName(QStringLiteral("lotConfirm"));

    BottomSheet* sheet = ModuleFormSheet::show({T("confirm_lots_before_save"), QString(), QStringLiteral("event"), body, confirm, 0.85}, this);
    sheet->setObjectName(QStringLiteral("lotSheet"));
    lotSheet_ = sheet;
    // Waits on the local sheet, as lotSheet_ can point to a newer one by the time this one closes.
    QCoro::Task<QVariant> closed = sheet->result();
    const QVariant result = co_await closed;
    // Whatever way it closed, only a confirmation counts.
    co_return result.typeId() == QMetaType::Bool && result.toBool();
}

// Copies the entries into form_ product by product and stops at the first one without a usable
// date. Products before it are then already stored, and the next confirmation runs over the whole
// list again.
bool MouvementFormPage::confirmLots() {
    if (!lotForm_ || !lotForm_->validate()) return false;
    for (const Produit& p : lotProducts_) {
        const QVariant raw = lotForm_->raw(QStringLiteral("date_peremption_") + p.id);
        QDate date = raw.toDate();
        // QVariant turns a string into a date only when it is in ISO form; other text gets a
        // second try with parseDate.
        if (!date.isValid() && raw.typeId() == QMetaType::QString) {
            if (const std::optional<QDateTime> d = LotProduit::parseDate(raw.toString())) date = d->date();
        }
        if (!date.isValid()) {
            MakeForm::errorMessage(toasts_, AppTranslations::tr(QStringLiteral("missing_expiry_date")).replace(QStringLiteral("{product}"), p.nom),
                                   T("error"));
            return false;
        }
        form_->setLotInfo(p.id, lotForm_->raw(QStringLiteral("numero_lot_") + p.id).toString(), date);
    }
    return true;
}
