/*
 * Builds the sheet in which a coupon is created, edited or deleted. The constructor makes the
 * lasting frame, which is the header, the scroll area and the action buttons, and a state object
 * that holds the values. rebuild fills the scrolled body from that state and runs again whenever
 * the state reports a change. Text fields, the message and the active switch write straight into
 * the state, while type, dates and channel go through its setters. Saving, deleting and the toasts
 * are left to CouponFormActions.
 */
#include "social/ui/coupon_form_sheet.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "sale/ui/coupon_logic.h"
#include "social/coupon_form_state.h"
#include "social/ui/coupon_form_actions.h"
#include "ui/chip.h"
#include "ui/clear_layout.h"
#include "ui/date_fields.h"
#include "ui/field_box.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/primary_button.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QString cfsTr(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }

// A single-line field bound to a text of the state.
QWidget* cfsField(QString& bound, const QString& name, const QString& icon, const QString& label, const QString& hint,
                  QWidget* parent, bool digits = false, bool money = false, bool upper = false) {
    // The text is set here, before the connections below, so filling the field does not write back
    // to the state.
    auto* edit = new QLineEdit(bound, parent);
    edit->setObjectName(name);
    // The validator must match the whole text. With money, digits and spaces may be followed by
    // one point or comma: 1 250,50 passes, 1,2,3 does not. Without it only digits pass. An empty
    // field is accepted by both, and money has no effect unless digits is set.
    if (digits)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(money ? QStringLiteral("[0-9 ]*([.,][0-9]*)?")
                                                                                    : QStringLiteral("[0-9]*")),
                                                           edit));
    if (upper)
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
            if (t != t.toUpper()) {
                // setText moves the cursor to the end, which would throw off typing in the middle
                // of a code: after an x typed into AC to give AxC, the cursor belongs at 2, not 3.
                // setText does not emit textEdited, so this handler does not call itself.
                const int at = edit->cursorPosition();
                edit->setText(t.toUpper());
                edit->setCursorPosition(at);
            }
        });
    // The lambda keeps a reference to the caller's string, so that string must stay in place for
    // as long as the field lives. textChanged also reports changes made by code, which textEdited
    // would miss.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [&bound](const QString& t) { bound = t; });
    return HeadingKit::fieldDecoration(edit, icon, label, hint);
}

// Side by side, or one above the other on a phone.
QBoxLayout* cfsPair(QWidget* a, QWidget* b, bool narrow) {
    auto* row = new QBoxLayout(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    row->setSpacing(12);
    // Equal stretch gives both halves the same share of the row.
    row->addWidget(a, 1);
    row->addWidget(b, 1);
    return row;
}

}  // namespace

// What is built here stays for the sheet's whole life; only the contents of body_ are replaced
// later. A widget that must follow the state therefore belongs in rebuild, not here.
CouponFormSheet::CouponFormSheet(CouponUiContext ctx, Boutique shop, std::optional<SocialPromotion> edited, QWidget* host)
    : BottomSheet(host, 0.92, Height::Exact), ctx_(ctx) {
    setObjectName(QStringLiteral("couponFormSheet"));
    // The state is a child of the sheet and goes with it. It has to exist before the header, which
    // asks it whether a coupon is being edited.
    state_ = new CouponFormState(ctx_.service, ctx_.settings, ctx_.clipboard, std::move(shop), std::move(edited), this);
    QVBoxLayout* l = panelLayout();
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(HeadingKit::sheetHandle(panel()));
    const bool editing = state_->editing();
    l->addWidget(HeadingKit::sheetHeader(QStringLiteral("local_offer"), cfsTr(editing ? "coupon_edit_hint" : "coupon_add_hint"),
                                         cfsTr(editing ? "coupon_edit" : "coupon_add"), [this] { close(); }, panel()));
    auto* scroll = new QScrollArea(panel());
    scroll->setObjectName(QStringLiteral("couponFormScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    Theme::setLook(inner, "clear");
    body_ = new QVBoxLayout(inner);
    body_->setContentsMargins(20, 8, 20, 12);
    body_->setSpacing(10);
    // The scroll area takes ownership of inner, which was made without a parent.
    scroll->setWidget(inner);
    // The scroll area is the part that stretches, so the header and the actions stay in view while
    // the body scrolls.
    l->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(20, 8, 20, 16);
    actions->setSpacing(10);
    // A phone has no room for the three actions on one row: the delete goes above the others.
    const bool narrow = (host ? host->width() : width()) < 600;
    // Made for either width, but placed in the sheet only on a phone that shows a delete button;
    // see the end of the button block.
    auto* deleteRow = new QHBoxLayout;
    deleteRow->setContentsMargins(20, 8, 20, 0);
    // The stretch leads the row and pushes the buttons right. On a wide sheet it comes before the
    // delete, giving delete, cancel, save; on a phone it is added later, before the cancel.
    if (!narrow) actions->addStretch(1);
    if (editing) {
        deleteButton_ = new QPushButton(cfsTr("delete"), panel());
        deleteButton_->setObjectName(QStringLiteral("couponDelete"));
        deleteButton_->setIcon(Icons::icon(QStringLiteral("delete"), Theme::errorRed, 18));
        Theme::setLook(deleteButton_, "outlined");
        Theme::setTone(deleteButton_, Theme::Tone::error);
        connect(deleteButton_, &QPushButton::clicked, this, &CouponFormSheet::remove);
        (narrow ? deleteRow : actions)->addWidget(deleteButton_);
        deleteRow->addStretch(1);
    }
    if (narrow) actions->addStretch(1);
    cancelButton_ = new QPushButton(cfsTr("cancel"), panel());
    cancelButton_->setObjectName(QStringLiteral("couponCancel"));
    Theme::setLook(cancelButton_, "sheetCancel");
    connect(cancelButton_, &QPushButton::clicked, this, [this] { close(); });
    actions->addWidget(cancelButton_);
    saveButton_ = PrimaryButton::make(cfsTr("save"), [this] { save(); }, false, false, panel());
    saveButton_->setObjectName(QStringLiteral("couponSave"));
    actions->addWidget(saveButton_);
    // The actions keep their whole labels on a phone; the stretch gives way first.
    for (QPushButton* b : {static_cast<QPushButton*>(deleteButton_), cancelButton_, static_cast<QPushButton*>(saveButton_)})
        if (b) b->setMinimumWidth(b->sizeHint().width());
    // A layout belongs to nobody until it is added to another, so an unused delete row has to be
    // deleted by hand. That is the case on a wide sheet and for a new coupon.
    if (narrow && deleteButton_) l->addLayout(deleteRow);
    else delete deleteRow;
    l->addLayout(actions);

    connect(state_, &CouponFormState::changed, this, &CouponFormSheet::rebuild);
    // These buttons lie outside body_, so the pointers held by the connection outlast a rebuild.
    // deleteButton_ is null for a new coupon.
    CouponFormActions::followBusy(state_, saveButton_, cancelButton_, deleteButton_);
    // The first filling is called directly; later ones come through the changed signal.
    rebuild();
}

// Clears the body and makes all its widgets again from the state. Input not yet saved survives
// because the fields write to the state as they change; a new field that kept its value in the
// widget alone would lose it here.
void CouponFormSheet::rebuild() {
    clearLayout(body_);
    CouponFormState& s = *state_;
    QWidget* p = body_->parentWidget();
    // Measured again at each rebuild, with the same limit of 600 as the buttons, so the pairs
    // follow the present width.
    const bool narrow = (parentWidget() ? parentWidget()->width() : width()) < 600;

    body_->addWidget(HeadingKit::sectionTitle(cfsTr("coupon_section_info"), p));
    body_->addWidget(cfsField(s.titre, QStringLiteral("couponTitle"), QStringLiteral("label"), cfsTr("coupon_label"), QString(), p));
    // The code is the one field that turns its input into capitals.
    body_->addWidget(cfsField(s.code, QStringLiteral("couponCode"), QStringLiteral("qr_code"), cfsTr("coupon_code"), QString(), p,
                              false, false, true));

    body_->addWidget(HeadingKit::sectionTitle(cfsTr("coupon_section_discount"), p));
    auto* types = new QHBoxLayout;
    types->setSpacing(10);
    for (const auto& [value, key] : {std::pair{"percent", "coupon_type_percent"}, std::pair{"fixed", "coupon_type_fixed"}}) {
        auto* chip = new Chip(cfsTr(key), s.type == QLatin1String(value), p);
        chip->setObjectName(QStringLiteral("couponType_") + QLatin1String(value));
        // The click handler needs a copy of its own: value is a structured binding of the loop,
        // which a C++17 lambda cannot capture.
        const QString v = QLatin1String(value);
        connect(chip, &Chip::clicked, this, [this, v] { state_->setType(v); });
        types->addWidget(chip);
    }
    types->addStretch(1);
    body_->addLayout(types);
    // Label and validator both depend on the type: a percentage takes whole digits such as 15, a
    // fixed amount also 12,50. Changing the type must therefore rebuild this field.
    body_->addWidget(cfsField(s.valeur, QStringLiteral("couponValue"), QStringLiteral("sell"),
                              cfsTr(s.isPercent() ? "coupon_value_percent" : "coupon_value_fixed"), QString(), p, true, !s.isPercent()));

    body_->addWidget(HeadingKit::sectionTitle(cfsTr("coupon_section_conditions"), p));
    // The minimum is an amount and may have decimals; the number of uses takes digits alone.
    body_->addLayout(cfsPair(cfsField(s.montantMinimum, QStringLiteral("couponMinimum"), QStringLiteral("payments"),
                                      cfsTr("coupon_min_amount_label"), cfsTr("coupon_optional"), p, true, true),
                             cfsField(s.utilisationMax, QStringLiteral("couponMaxUses"), QStringLiteral("group"),
                                      cfsTr("coupon_max_uses_label"), cfsTr("coupon_unlimited"), p, true),
                             narrow));

    body_->addWidget(HeadingKit::sectionTitle(cfsTr("coupon_section_validity"), p));
    // Makes the labelled date field for the start or the end. The lambda itself runs at once and
    // may capture by reference, but the click handlers inside it run later and so copy end.
    const auto dateChip = [&](bool end) {
        const std::optional<QDateTime>& d = end ? s.dateFin : s.dateDebut;
        auto* box = new QWidget(p);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        auto* pick = new QPushButton(d ? CouponLogic::formatCouponDate(d->date()) : cfsTr("coupon_optional"), box);
        pick->setObjectName(end ? QStringLiteral("couponEndDate") : QStringLiteral("couponStartDate"));
        pick->setIcon(Icons::icon(QStringLiteral("calendar_today"), Theme::slate, 16));
        Theme::setLook(pick, "chip");
        connect(pick, &QPushButton::clicked, this, [this, end] { pickDate(end); });
        row->addWidget(pick, 1);
        // The button that clears a date exists only while there is one; without a date the picker
        // button shows the optional text instead.
        if (d) {
            auto* clear = new QPushButton(box);
            clear->setObjectName(end ? QStringLiteral("couponEndDateClear") : QStringLiteral("couponStartDateClear"));
            clear->setIcon(Icons::icon(QStringLiteral("close"), Theme::slate, 14));
            Theme::setLook(clear, "bareIcon");
            connect(clear, &QPushButton::clicked, this, [this, end] {
                end ? state_->setDateFin(std::nullopt) : state_->setDateDebut(std::nullopt);
            });
            row->addWidget(clear);
        }
        auto* labelled = new QWidget(p);
        auto* col = new QVBoxLayout(labelled);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(4);
        col->addWidget(HeadingKit::label(cfsTr(end ? "coupon_end_date" : "coupon_start_date"), HeadingKit::body(Theme::slate, 12), labelled));
        col->addWidget(box);
        return labelled;
    };
    body_->addLayout(cfsPair(dateChip(false), dateChip(true), narrow));

    auto* channel = new QComboBox(p);
    channel->setObjectName(QStringLiteral("couponChannel"));
    // The first of each pair is the value kept in the state, the second the text shown. Brand
    // names and POS are not translated.
    const std::vector<std::pair<QString, QString>> channels = {
        {"all", cfsTr("coupon_channel_all")}, {"influencer", cfsTr("coupon_channel_influencer")}, {"pos", "POS"},
        {"instagram", "Instagram"},           {"whatsapp", "WhatsApp"},                          {"facebook", "Facebook"},
        {"vitrine", cfsTr("coupon_channel_vitrine")}};
    for (const auto& [v, text] : channels) channel->addItem(text, v);
    // findData gives -1 for a channel not in the list: the box then shows no choice and the state
    // keeps its value until the user picks one.
    channel->setCurrentIndex(channel->findData(s.canal));
    // activated comes from the user's choice alone, so selecting the index in code during a
    // rebuild does not set the channel again.
    connect(channel, &QComboBox::activated, this, [this, channel](int i) { state_->setCanal(channel->itemData(i).toString()); });
    body_->addWidget(new FieldBox(cfsTr("coupon_channel"), channel, FieldBox::Look::Module, p));

    // The state decides at each rebuild whether the influencer's name and the figures appear; a
    // hidden name field leaves the stored text as it is.
    if (s.showsInfluencerName())
        body_->addWidget(cfsField(s.influenceur, QStringLiteral("couponInfluencer"), QStringLiteral("person"),
                                  cfsTr("coupon_influencer_name"), cfsTr("coupon_influencer_name_hint"), p));
    if (s.showsStats()) {
        body_->addWidget(HeadingKit::sectionTitle(cfsTr("coupon_influencer_stats"), p));
        auto* chips = new QBoxLayout(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        chips->setSpacing(8);
        for (const CouponFormState::Stat& st : s.stats()) {
            auto* chip = new QLabel(AppTranslations::tr(st.labelKey) + QStringLiteral(" : ") + st.value, p);
            // The name is built from the untranslated key, so it stays the same in any language.
            chip->setObjectName(QStringLiteral("couponStat_") + st.labelKey);
            Theme::setLook(chip, "smallPill");
            chips->addWidget(chip, 0, Qt::AlignLeft);
        }
        chips->addStretch(1);
        body_->addLayout(chips);
        auto* kit = new QPushButton(cfsTr("coupon_influencer_share_kit"), p);
        kit->setObjectName(QStringLiteral("couponShareKit"));
        kit->setIcon(Icons::icon(QStringLiteral("share"), Theme::brand, 18));
        Theme::setLook(kit, "outlined");
        connect(kit, &QPushButton::clicked, this, &CouponFormSheet::copyShareKit);
        body_->addWidget(kit, 0, Qt::AlignLeft);
    }

    auto* message = new QPlainTextEdit(s.message, p);
    message->setObjectName(QStringLiteral("couponMessage"));
    message->setFixedHeight(64);
    // This signal carries no text, unlike that of a single-line field, so the handler reads it
    // from the widget.
    connect(message, &QPlainTextEdit::textChanged, this, [this, message] { state_->message = message->toPlainText(); });
    body_->addWidget(new FieldBox(cfsTr("coupon_message"), message, FieldBox::Look::Module, p));

    auto* active = new SwitchButton(cfsTr("coupon_active"), p);
    active->setObjectName(QStringLiteral("couponActive"));
    // Set before the connection is made, so showing the stored value does not count as a change by
    // the user.
    active->setChecked(s.actif);
    connect(active, &SwitchButton::toggled, this, [this](bool on) { state_->actif = on; });
    body_->addWidget(active);
    // Takes up the spare height, so the fields stay together at the top when the body is shorter
    // than the scroll area.
    body_->addStretch(1);
}

// Opens the calendar for the end date or the start date. The state works out the opening day from
// the date already set, today by the context's clock, and which end is being picked.
void CouponFormSheet::pickDate(bool end) {
    const std::optional<QDateTime>& current = end ? state_->dateFin : state_->dateDebut;
    const QDate opening = CouponFormState::pickerStart(current, ctx_.clock.now().date(), end);
    auto* dlg = new CalendarDialog(DateBounds::openingDate(opening, opening), false, DateBounds::first, DateBounds::last, this);
    // The answer comes after this method has returned, so the callback checks that the sheet still
    // exists before it touches the state.
    QPointer<CouponFormSheet> self(this);
    dlg->onPicked([self, end](const QVariant& v) {
        // A value that is not a valid date leaves the present one unchanged; removing a date is
        // the clear button's work.
        if (!self || !v.toDate().isValid()) return;
        end ? self->state_->setDateFin(v.toDate()) : self->state_->setDateDebut(v.toDate());
    });
    dlg->open();
}

void CouponFormSheet::save() { CouponFormActions::save(this, state_, ctx_.toasts, QStringLiteral("coupon save")); }

void CouponFormSheet::remove() { CouponFormActions::remove(this, *state_, ctx_.toasts); }

void CouponFormSheet::copyShareKit() {
    // Only the message of the outcome is used here, so the sheet stays open after copying.
    CouponFormActions::showOutcome(ctx_.toasts, state_->copyShareKit());
}

CouponFormSheet* showCouponFormSheet(CouponUiContext ctx, QWidget* context, const Boutique& shop, std::optional<SocialPromotion> promotion) {
    // Checked before a widget is made. A caller that uses the result has to expect null.
    if (shop.id.isEmpty()) return nullptr;
    auto* sheet = new CouponFormSheet(ctx, shop, std::move(promotion), context);
    sheet->open();
    return sheet;
}
