/*
 * Shows one DepenseEntryState as a form and writes each edit straight back into it. Control keeps
 * returning to rebuild(), which discards the shown content and creates the header, fields and
 * buttons again from the state; a change of step, a picked or removed receipt, the cheque field
 * and newly read types all go through it. The primary button validates, then moves to the next
 * step or saves. Background work reaches the form through a QPointer checked after each wait,
 * because the form may be gone by then.
 */
#include "expenses/ui/depense_entry_form.h"

#include "errors/what_of.h"
#include "expenses/depense_keys.h"
#include "expenses/expenses_log.h"
#include "expenses/ui/tinted_surface.h"
#include "expenses/ui/receipt_thumb.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "ui/checkout_ui_theme.h"
#include "ui/form_state.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace DK = DepenseKeys;

namespace {

// Two equal segments: the first coloured on both steps, the second on the second only.
class StepProgress : public QWidget {
public:
    // The step counts from 0 and is fixed for the widget's life; rebuild() makes a new bar when
    // the step changes.
    explicit StepProgress(int step) : step_(step) {
        setObjectName(QStringLiteral("wizardProgress"));
        setFixedHeight(6);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const int gap = 8;
        // Whole pixels: at a width of 401, each segment gets (401 - 8) / 2 = 196, the second
        // starts at 204 and ends at 400, and the odd pixel stays empty on the right.
        const int w = (width() - gap) / 2;
        for (int i = 0; i < 2; ++i) {
            p.setBrush(i <= step_ ? Theme::brand : Theme::border);
            p.drawRoundedRect(QRectF(i * (w + gap), 0, w, height()), 3, 3);
        }
    }

private:
    int step_;
};

// Adds the title and its hint to the given layout. The labels start without a parent and are
// adopted once that layout belongs to a widget, which stepBody() brings about by adding it to the
// body's own.
QLabel* heading(const QString& title, const QString& hint, QVBoxLayout* into) {
    auto* t = new QLabel(title);
    Theme::setText(t, Theme::tokens().type.large, 700, Theme::Tone::ink);
    auto* h = new QLabel(hint);
    h->setWordWrap(true);
    Theme::setText(h, Theme::tokens().type.small, 500, Theme::Tone::slate);
    into->addWidget(t);
    into->addWidget(h);
    return t;
}

// A step's scrolling body: its fields in one column, under the heading when it has one.
QVBoxLayout* stepBody(QWidget* w, const QString& name, const QString& title = {}, const QString& hint = {}) {
    w->setObjectName(name);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(10, 4, 10, 8);
    v->setSpacing(0);
    if (!title.isEmpty()) {
        auto* head = new QVBoxLayout;
        head->setContentsMargins(10, 0, 10, 4);
        heading(title, hint, head);
        v->addLayout(head);
    }
    return v;
}

// Pairs each stored value with its shown label, in the order of the list; the value is what
// onChanged receives and the state keeps.
QList<MakeForm::ComboItem> items(const QStringList& values, QString (*label)(const QString&)) {
    QList<MakeForm::ComboItem> out;
    for (const QString& v : values) out.push_back({v, label(v)});
    return out;
}

}  // namespace

// The picker, image loader and toast centre are kept by reference and must outlive the form. The
// FormState is created once and serves every rebuild, so fields built again are registered in the
// same one. rebuild() comes last because it needs layout_.
DepenseEntryForm::DepenseEntryForm(std::shared_ptr<DepenseEntryState> state, FilePicker& picker,
                                   ProduitImageLoader& images, ToastCenter& toasts, Done onDone, bool narrow, QWidget* parent)
    : QWidget(parent), state_(std::move(state)), picker_(picker), images_(images), toasts_(toasts), onDone_(std::move(onDone)),
      form_(new FormState(this)), narrow_(narrow) {
    setObjectName(state_->kind() == DepenseEntryState::Kind::sortie ? QStringLiteral("depenseWizard")
                                                                      : QStringLiteral("cashEntryForm"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    rebuild();
}

// Replaces everything shown. Whatever must survive has to be in the state or in a member of this
// class, since the widgets themselves are discarded.
void DepenseEntryForm::rebuild() {
    if (content_) {
        // The old content is hidden at once but destroyed only later: rebuild() is often called
        // from a click on a button inside it, and deleting that button during its own signal would
        // crash. While hidden, it takes no room in the layout.
        content_->hide();
        content_->deleteLater();
    }
    // The old button is about to go with its content, so the pointer is cleared until actions()
    // sets the new one.
    primary_ = nullptr;
    // Set before the parts are built, because actions() uses it as parent.
    content_ = new QWidget(this);
    auto* v = new QVBoxLayout(content_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    const bool out = state_->kind() == DepenseEntryState::Kind::sortie;
    QWidget* header = HeadingKit::sheetHeader(out ? QStringLiteral("trending_down") : QStringLiteral("trending_up"), QString(),
                                              AppTranslations::tr(state_->titleKey()), [this] { emit closeAsked(); }, content_);
    header->setObjectName(QStringLiteral("entryHeader"));
    v->addWidget(header);

    const bool wizard = state_->kind() == DepenseEntryState::Kind::sortie;
    if (wizard) {
        auto* bar = new QWidget(content_);
        auto* bl = new QVBoxLayout(bar);
        bl->setContentsMargins(20, 0, 20, 8);
        bl->addWidget(new StepProgress(state_->step()));
        v->addWidget(bar);
    }

    auto* scroll = new QScrollArea(content_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll, "clear");
    // A cash entry has a single page; the wizard shows basicStep() at step 0 and detailsStep()
    // after it.
    QWidget* body = !wizard ? cashEntryFields() : state_->step() == 0 ? basicStep() : detailsStep();
    scroll->setWidget(body);
    v->addWidget(scroll, 1);
    v->addWidget(actions());
    layout_->addWidget(content_);
}

// Binds a text field to one member of the values, chosen by the caller. The beneficiary of an
// expense and the payer of a cash entry both use nom this way. No validator is set here.
QWidget* DepenseEntryForm::textField(const QString& labelKey, const QString& name, QString DepenseEntryValues::*member,
                                     int lines) {
    MakeForm::TextFieldOptions o;
    o.initialValue = state_->values.*member;
    o.maxLine = lines;
    o.onChanged = [this, member](const QString& t) { state_->values.*member = t; };
    return MakeForm::textField(*form_, AppTranslations::tr(labelKey), name, o);
}

// The amount stays in the state as text, and both kinds of entry share this field.
QWidget* DepenseEntryForm::amountField(const QString& labelKey) {
    MakeForm::TextFieldOptions o;
    o.money = true;
    o.currencyCode = state_->shop().devise;
    o.initialValue = state_->values.montant;
    o.keyboardType = Qt::ImhDigitsOnly;
    o.prefixIcon = QStringLiteral("payments");
    const auto min = MakeForm::moneyMinValidator(state_->shop().devise);
    // Emptiness is tested first so that a blank amount gets the "required" message; any other text
    // goes to the minimum check for the shop's currency.
    o.validator = [min](const QString& t) { return t.trimmed().isEmpty() ? T("field_required") : min(t); };
    o.onChanged = [this](const QString& t) { state_->values.montant = t; };
    return MakeForm::textField(*form_, AppTranslations::tr(labelKey), DK::montant, o);
}

QWidget* DepenseEntryForm::paymentMethodField() {
    MakeForm::ComboOptions o;
    // An empty QVariant stands for no choice yet, instead of a choice whose value is an empty
    // string.
    o.initialValue = state_->values.moyenPaiement.isEmpty() ? QVariant() : QVariant(state_->values.moyenPaiement);
    o.onChanged = [this](const QVariant& v) {
        const bool before = state_->showsChequeField();
        state_->values.moyenPaiement = v.toString();
        // Rebuilds only when the cheque field must appear or vanish, so moving between two methods
        // without it leaves the form alone. The visibility has to be read before the new value is
        // stored. The call is queued because this handler runs inside the combo box that the
        // rebuild replaces.
        if (before != state_->showsChequeField()) QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    };
    return MakeForm::comboBox(*form_, T("payment_method"), items(DepenseEntryState::moyensPaiement(), &DepenseEntryState::moyenPaiementLabel),
                              DK::moyenPaiement, o);
}

// The number is bound to the state like the other fields, and nothing in this form clears it when
// another method is chosen.
QWidget* DepenseEntryForm::chequeField() {
    MakeForm::TextFieldOptions o;
    o.initialValue = state_->values.noCheque;
    o.onChanged = [this](const QString& t) { state_->values.noCheque = t; };
    // Registered once shown, it stays in the form: it asks only while a cheque is chosen.
    const std::shared_ptr<DepenseEntryState> state = state_;
    // An empty string means valid. The shared state is captured, not the form, so the check does
    // not depend on the form's pointer.
    o.validator = [state](const QString& t) {
        return state->showsChequeField() && t.trimmed().isEmpty() ? T("expense_check_required") : QString();
    };
    return MakeForm::textField(*form_, T("expense_check_number"), DK::noCheque, o);
}

// The wizard's first page. Its source and amount carry validators, so pressPrimary() does not move
// on while one of them is refused.
QWidget* DepenseEntryForm::basicStep() {
    auto* w = new QWidget;
    QVBoxLayout* v = stepBody(w, QStringLiteral("wizardStep1"), T("expense_step_basic"), T("expense_step_basic_hint"));
    MakeForm::ComboOptions source;
    source.initialValue = state_->values.source.isEmpty() ? QVariant() : QVariant(state_->values.source);
    // A combo box without a choice gives an empty string here, which is refused.
    source.validator = [](const QVariant& v) { return v.toString().isEmpty() ? T("field_required") : QString(); };
    source.onChanged = [this](const QVariant& v) { state_->values.source = v.toString(); };
    v->addWidget(MakeForm::comboBox(*form_, T("expense_source_hint"), items(DepenseEntryState::sources(), &DepenseEntryState::sourceLabel),
                                    DK::source, source));
    v->addWidget(amountField(QStringLiteral("expense_amount_out")));
    v->addWidget(textField(QStringLiteral("expense_beneficiary"), DK::nomBeneficiaire, &DepenseEntryValues::nom));
    v->addWidget(paymentMethodField());
    if (state_->showsChequeField()) v->addWidget(chequeField());
    v->addStretch(1);
    return w;
}

// The wizard's second page. It lists the types the state already holds, so it can be shown at once
// while a fresh read runs behind it.
QWidget* DepenseEntryForm::detailsStep() {
    auto* w = new QWidget;
    QVBoxLayout* v = stepBody(w, QStringLiteral("wizardStep2"), T("expense_step_details"), T("expense_step_details_hint"));
    QList<MakeForm::ComboItem> types;
    // The type's id is what gets stored; the name passes through shownName() for display only.
    for (const TypeMouvementCash& t : state_->types) types.push_back({t.id, TypeMouvementCash::shownName(t.nom)});
    MakeForm::ComboOptions type;
    type.initialValue = state_->values.typeId.isEmpty() ? QVariant() : QVariant(state_->values.typeId);
    type.onChanged = [this](const QVariant& v) { state_->values.typeId = v.toString(); };
    v->addWidget(MakeForm::comboBox(*form_, T("expense_type_optional"), types, DK::typeMouvementCash, type));
    v->addWidget(textField(QStringLiteral("expense_description_hint"), DK::description, &DepenseEntryValues::description, 5));
    v->addWidget(receiptArea());
    v->addStretch(1);
    // The shop's types are read again once per opening; the field follows when they arrive.
    if (!typesAsked_) {
        // Set before the read starts: the rebuild that follows an arrival comes back through this
        // method, and would otherwise start another read each time.
        typesAsked_ = true;
        // The lambda captures nothing and takes its data as parameters, which are copied into the
        // coroutine's frame. Captures would live in the temporary lambda, which is gone before a
        // suspended coroutine resumes.
        runInBackground([](QPointer<DepenseEntryForm> self, std::shared_ptr<DepenseEntryState> state) -> QCoro::Task<void> {
            const size_t before = state->types.size();
            try {
                co_await state->loadTypes();
            } catch (...) {
                // A failed read is only logged, and the user can go on with the list already
                // shown.
                qCWarning(lcExpenses) << "the expense types not read again, the field keeps its list:" << dorvik::whatOf(std::current_exception());
                co_return;
            }
            // Redraws only if the form still exists, its second step is showing and the count
            // changed, for example from 3 types to 4. If the user went back to the first step,
            // there is nothing to redraw: the second step reads the list when it is built again.
            if (self && self->state_->step() == 1 && state->types.size() != before) self->rebuild();
        }(QPointer<DepenseEntryForm>(this), state_));
    }
    return w;
}

// The single page of a cash entry. It asks for neither a source nor a type, and puts the
// description and receipt under the payment fields.
QWidget* DepenseEntryForm::cashEntryFields() {
    auto* w = new QWidget;
    QVBoxLayout* v = stepBody(w, QStringLiteral("cashEntryFields"));
    v->addWidget(amountField(QStringLiteral("expense_amount_in")));
    v->addWidget(textField(QStringLiteral("expense_payer"), DK::nomPayeur, &DepenseEntryValues::nom));
    v->addWidget(paymentMethodField());
    if (state_->showsChequeField()) v->addWidget(chequeField());
    v->addWidget(textField(QStringLiteral("expense_description_hint"), DK::description, &DepenseEntryValues::description, 5));
    v->addWidget(receiptArea());
    v->addStretch(1);
    return w;
}

// Shows one of three things, in this order: the photo just picked, the receipt already stored, or
// the button to add one. A new pick therefore hides the stored receipt.
QWidget* DepenseEntryForm::receiptArea() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("receiptArea"));
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(10, 8, 10, 4);
    v->setSpacing(6);
    heading(T("expense_receipt_optional"), T("expense_receipt_hint"), v);
    if (const auto& picked = state_->receipt()) {
        auto* row = new TintedSurface(Theme::brand, 0.08, 0, 10);
        row->setObjectName(QStringLiteral("receiptPicked"));
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(10, 6, 6, 6);
        rl->addWidget(Icons::label(QStringLiteral("check_circle"), Theme::brand, 20, row));
        auto* name = new QLabel(row);
        name->setObjectName(QStringLiteral("receiptName"));
        name->setTextFormat(Qt::PlainText);
        // An explicit minimum replaces the label's own, which is as wide as its text; a long file
        // name is cut instead of widening the form, and the tooltip gives it in full.
        name->setMinimumWidth(40);
        name->setText(picked->name);
        name->setToolTip(picked->name);
        Theme::setText(name, Theme::tokens().type.body, 600, Theme::Tone::ink);
        rl->addWidget(name, 1);
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("receiptRemove"));
        remove->setIcon(Icons::icon(QStringLiteral("close"), Theme::slate, 20));
        remove->setToolTip(T("expense_receipt_remove"));
        remove->setAutoRaise(true);
        // Drops only the picked photo. The rebuilt area then falls back to the stored receipt, if
        // there is one, or to the add button.
        connect(remove, &QToolButton::clicked, this, [this] {
            state_->clearReceipt();
            rebuild();
        });
        rl->addWidget(remove);
        v->addWidget(row);
    } else if (const auto url = state_->storedReceipt()) {
        v->addWidget(new ReceiptThumb(*url, images_, w), 0, Qt::AlignLeft);
    } else {
        auto* add = new QPushButton(Icons::icon(QStringLiteral("photo_camera"), Theme::brand, 20), T("expense_receipt_add"), w);
        add->setObjectName(QStringLiteral("receiptAdd"));
        add->setCursor(Qt::PointingHandCursor);
        Theme::setLook(add, "outlined");
        connect(add, &QPushButton::clicked, this, [this] { pick(); });
        v->addWidget(add, 0, Qt::AlignLeft);
    }
    return w;
}

// Builds the button row for the current step and records the new primary button. Only the wizard's
// second step has a "previous" button.
QWidget* DepenseEntryForm::actions() {
    auto* w = new QWidget(content_);
    w->setObjectName(QStringLiteral("entryActions"));
    auto* rows = new QVBoxLayout(w);
    rows->setContentsMargins(20, 10, 20, 16);
    rows->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    const bool wizard = state_->kind() == DepenseEntryState::Kind::sortie;
    const bool threeButtons = wizard && state_->step() == 1;
    const auto button = [w](const QString& text, const char* name, const char* look) {
        auto* b = new QPushButton(text, w);
        b->setObjectName(QString::fromLatin1(name));
        Theme::setLook(b, look);
        // Shares of the width, whatever the labels.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        return b;
    };
    if (threeButtons) {
        QPushButton* previous = button(T("previous"), "entryPrevious", "outlined");
        connect(previous, &QPushButton::clicked, this, [this] { pressPrevious(); });
        row->addWidget(previous, 1);
    }
    QPushButton* cancel = button(T("cancel"), "entryCancel", "outlined");
    connect(cancel, &QPushButton::clicked, this, &DepenseEntryForm::closeAsked);
    row->addWidget(cancel, 1);
    const bool next = wizard && state_->step() == 0;
    QPushButton* primary = button(next ? T("next") : T("save"), "entryPrimary", "primary");
    // The form can be rebuilt while a save is running, for instance when the types arrive; the new
    // button must then start disabled as well.
    primary->setEnabled(!saving_);
    connect(primary, &QPushButton::clicked, this, [this] { pressPrimary(); });
    if (threeButtons && narrow_) {
        // A phone has no room for three labels in one row: the primary above the two others.
        rows->addWidget(primary);
        rows->addLayout(row);
    } else {
        // With two buttons the primary gets twice the share of "cancel": in a row of 310 with a
        // spacing of 10, they take 200 and 100. With three, the shares are equal.
        row->addWidget(primary, threeButtons ? 1 : 2);
        rows->addLayout(row);
    }
    primary_ = primary;
    return w;
}

// Going back validates nothing, and what was typed is kept because the fields write to the state
// as they change.
void DepenseEntryForm::pressPrevious() {
    state_->previous();
    rebuild();
}

void DepenseEntryForm::pressPrimary() {
    // This method is public, so a disabled button is not enough to stop a second save; the flag is
    // tested here too.
    if (saving_ || !form_->validate()) return;
    if (state_->kind() == DepenseEntryState::Kind::sortie && state_->step() == 0) {
        // The state has its own say after the field validators: it returns the translation key of
        // its refusal, or an empty string once the step has advanced.
        const QString failed = state_->next();
        if (!failed.isEmpty()) {
            MakeForm::errorMessage(toasts_, AppTranslations::tr(failed), T("expense_field_required"));
            return;
        }
        rebuild();
        return;
    }
    save();
}

// Leaves the form untouched when no photo comes back. The picker is passed as a plain pointer
// because the coroutine may outlast the form, so the picker must live until the pick ends.
void DepenseEntryForm::pick() {
    runInBackground([](QPointer<DepenseEntryForm> self, FilePicker* picker) -> QCoro::Task<void> {
        auto picked = DepenseService::pickJustificatif(*picker);
        std::optional<JustificatifPhoto> photo = co_await picked;
        if (self && photo) {
            self->state_->setReceipt(std::move(*photo));
            self->rebuild();
        }
    }(QPointer<DepenseEntryForm>(this), &picker_));
}

// The flag and the button are set before the coroutine starts, so a second press cannot slip in
// while it waits.
void DepenseEntryForm::save() {
    saving_ = true;
    if (primary_) primary_->setEnabled(false);
    runInBackground(run(QPointer<DepenseEntryForm>(this), state_));
}

// Static, with its own share of the state, so a submission already under way does not need the
// form. If the form is destroyed meanwhile, the outcome is not reported through onDone_.
QCoro::Task<void> DepenseEntryForm::run(QPointer<DepenseEntryForm> self, std::shared_ptr<DepenseEntryState> state) {
    const DepenseEntryState::Outcome outcome = co_await DepenseEntryState::submit(state);
    if (!self) co_return;
    self->saving_ = false;
    // The button is looked up again through the member, since a rebuild during the save may have
    // replaced it. It is enabled for outcomes that leave the sheet open and let the user try
    // again.
    if (self->primary_) self->primary_->setEnabled(true);
    // Called last because the callback may close the sheet that holds this form.
    if (self->onDone_) self->onDone_(outcome);
}
