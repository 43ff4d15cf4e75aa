/*
 * Edits one promotion in a bottom sheet, either a new one or an existing one. The values live in a
 * state object owned by the sheet, and the input widgets write into it as they change. Whenever
 * the state emits changed, rebuild() throws the form body away and recreates it from those values.
 * The title and the action buttons stay outside the rebuilt part, and saving and deleting are
 * passed to the shared coupon form actions.
 */
#include "social/ui/social_promotion_form_sheet.h"

#include "foundation/app_translations.h"
#include "social/social_promotion_form_state.h"
#include "social/ui/coupon_form_actions.h"
#include "ui/chip.h"
#include "ui/clear_layout.h"
#include "ui/field_box.h"
#include "ui/heading_kit.h"
#include "ui/primary_button.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QString spfTr(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }

// Builds a text field tied to bound, which is captured by reference and must therefore outlive the
// field. Typing assigns to it directly, so it emits no changed signal and does not rebuild the
// form under the cursor. An empty pattern means any text is accepted.
QWidget* spfField(QString& bound, const QString& name, const QString& icon, const QString& label, QWidget* parent,
                  const QString& pattern = QString(), bool upper = false) {
    auto* edit = new QLineEdit(bound, parent);
    edit->setObjectName(name);
    if (!pattern.isEmpty()) edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    if (upper)
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
            // Text already in capitals stops here, which avoids a needless setText() that would
            // clear the undo history.
            if (t == t.toUpper()) return;
            // setText() sends the cursor to the end, so its place is saved and put back. Typing x
            // after PR in PRMO gives PRXMO with the cursor still at 3.
            const int at = edit->cursorPosition();
            edit->setText(t.toUpper());
            edit->setCursorPosition(at);
        });
    QObject::connect(edit, &QLineEdit::textChanged, edit, [&bound](const QString& t) { bound = t; });
    return HeadingKit::fieldDecoration(edit, icon, label);
}

// A labelled row of choice chips; none shown selected when the value is not among them.
QWidget* spfChoices(const QString& label, const std::vector<std::pair<QString, QString>>& choices, const QString& current,
                    const QString& namePrefix, std::function<void(const QString&)> onChoose, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(HeadingKit::label(label, HeadingKit::body(Theme::slate, 12), box));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (const auto& [value, text] : choices) {
        auto* chip = new Chip(text, value == current, box);
        chip->setObjectName(namePrefix + value);
        // The value is copied into the handler because it must outlast the choices list, and C++17
        // does not let a lambda capture a structured binding directly.
        QObject::connect(chip, &Chip::clicked, box, [onChoose, v = value] { onChoose(v); });
        row->addWidget(chip);
    }
    row->addStretch(1);
    col->addLayout(row);
    return box;
}

}  // namespace

SocialPromotionFormSheet::SocialPromotionFormSheet(CouponUiContext ctx, Boutique shop, std::optional<SocialPromotion> edited,
                                                   QWidget* host)
    : BottomSheet(host, 0.85, Height::FitContent), ctx_(ctx) {
    setObjectName(QStringLiteral("socialPromotionFormSheet"));
    setMaxPanelWidth(560);
    // shop and edited are moved from here, so they must not be read further down; ask state_
    // instead.
    state_ = new SocialPromotionFormState(ctx_.service, std::move(shop), std::move(edited), this);
    QVBoxLayout* l = panelLayout();
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(HeadingKit::sheetHandle(panel()));
    auto* title = HeadingKit::label(spfTr(state_->editing() ? "social_promotion_edit" : "social_promotion_add"), HeadingKit::heading(18), panel());
    title->setObjectName(QStringLiteral("socialPromotionFormTitle"));
    auto* titleRow = new QVBoxLayout;
    titleRow->setContentsMargins(20, 4, 20, 4);
    titleRow->addWidget(title);
    l->addLayout(titleRow);
    auto* scroll = new QScrollArea(panel());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    Theme::setLook(inner, "clear");
    body_ = new QVBoxLayout(inner);
    body_->setContentsMargins(20, 8, 20, 8);
    body_->setSpacing(10);
    // Done after the layout is installed, as QScrollArea requires. The scroll area also takes
    // ownership of inner, which was created without a parent.
    scroll->setWidget(inner);
    // The stretch gives the fields the spare height, and the action row below stays visible while
    // they scroll.
    l->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(20, 8, 20, 16);
    actions->setSpacing(10);
    // A new promotion has nothing to delete, so deleteButton_ stays null; the width loop below
    // checks for this, and followBusy() is handed the null pointer.
    if (state_->editing()) {
        deleteButton_ = new QPushButton(spfTr("delete"), panel());
        deleteButton_->setObjectName(QStringLiteral("socialPromotionDelete"));
        Theme::setLook(deleteButton_, "outlined");
        Theme::setTone(deleteButton_, Theme::Tone::error);
        connect(deleteButton_, &QPushButton::clicked, this, &SocialPromotionFormSheet::remove);
        actions->addWidget(deleteButton_);
    }
    actions->addStretch(1);
    cancelButton_ = new QPushButton(spfTr("cancel"), panel());
    cancelButton_->setObjectName(QStringLiteral("socialPromotionCancel"));
    Theme::setLook(cancelButton_, "sheetCancel");
    connect(cancelButton_, &QPushButton::clicked, this, [this] { close(); });
    actions->addWidget(cancelButton_);
    saveButton_ = PrimaryButton::make(spfTr("save"), [this] { save(); }, false, false, panel());
    saveButton_->setObjectName(QStringLiteral("socialPromotionSave"));
    actions->addWidget(saveButton_);
    // The actions keep their whole labels on a phone; the stretch gives way first.
    for (QPushButton* b : {static_cast<QPushButton*>(deleteButton_), cancelButton_, static_cast<QPushButton*>(saveButton_)})
        if (b) b->setMinimumWidth(b->sizeHint().width());
    l->addLayout(actions);

    connect(state_, &SocialPromotionFormState::changed, this, &SocialPromotionFormSheet::rebuild);
    CouponFormActions::followBusy(state_, saveButton_, cancelButton_, deleteButton_);
    // Fills the body for the first time, without waiting for a changed signal.
    rebuild();
}

// Recreates every field from the state. What was entered survives because each editor has already
// written its value there; a new field must do the same or lose its content at the next rebuild.
void SocialPromotionFormSheet::rebuild() {
    clearLayout(body_);
    SocialPromotionFormState& s = *state_;
    // The scrolled widget that carries the layout, used as parent for the new fields.
    QWidget* p = body_->parentWidget();
    body_->addWidget(spfField(s.titre, QStringLiteral("socialPromotionTitle"), QStringLiteral("label"), spfTr("social_promotion_label"), p));
    body_->addWidget(spfField(s.code, QStringLiteral("socialPromotionCode"), QStringLiteral("qr_code"), spfTr("social_promotion_code"), p,
                              QString(), true));
    body_->addWidget(spfChoices(spfTr("social_promotion_type"),
                                {{"percent", spfTr("social_promotion_type_percent")}, {"fixed", spfTr("social_promotion_type_fixed")}},
                                s.type, QStringLiteral("socialPromotionType_"), [this](const QString& v) { state_->setType(v); }, p));
    // Label and allowed characters depend on the discount type, so a change of type needs a
    // rebuild. A percentage takes digits only: 15 passes, 15.5 does not. A fixed amount also takes
    // spaces and one decimal separator: 1 500,50 passes, 1.2.3 does not.
    body_->addWidget(spfField(s.valeur, QStringLiteral("socialPromotionValue"), QStringLiteral("sell"),
                              spfTr(s.isPercent() ? "social_promotion_value_percent" : "social_promotion_value_fixed"), p,
                              s.isPercent() ? QStringLiteral("[0-9]*") : QStringLiteral("[0-9 ]*([.,][0-9]*)?")));
    body_->addWidget(spfChoices(spfTr("social_promotion_channel"),
                                {{"all", spfTr("social_promotion_channel_all")}, {"instagram", "Instagram"}, {"facebook", "Facebook"}},
                                s.shownChannel(), QStringLiteral("socialPromotionChannel_"),
                                [this](const QString& v) { state_->setCanal(v); }, p));
    auto* message = new QPlainTextEdit(s.message, p);
    message->setObjectName(QStringLiteral("socialPromotionMessage"));
    message->setFixedHeight(64);
    // QPlainTextEdit's textChanged carries no text, so it is read back from the widget.
    connect(message, &QPlainTextEdit::textChanged, this, [this, message] { state_->message = message->toPlainText(); });
    body_->addWidget(new FieldBox(spfTr("social_promotion_message"), message, FieldBox::Look::Module, p));
    auto* active = new SwitchButton(spfTr("social_promotion_active"), p);
    active->setObjectName(QStringLiteral("socialPromotionActive"));
    // Set before connecting, so showing the stored value does not write it back to the state.
    active->setChecked(s.actif);
    connect(active, &SwitchButton::toggled, this, [this](bool on) { state_->actif = on; });
    body_->addWidget(active);
}

void SocialPromotionFormSheet::save() { CouponFormActions::save(this, state_, ctx_.toasts, QStringLiteral("promotion save")); }

void SocialPromotionFormSheet::remove() { CouponFormActions::remove(this, *state_, ctx_.toasts); }

SocialPromotionFormSheet* showSocialPromotionFormSheet(CouponUiContext ctx, QWidget* context, const Boutique& shop,
                                                       std::optional<SocialPromotion> promotion) {
    // Callers must be ready for a null result. Otherwise the form gets its own copy of the shop,
    // so the caller's object may go away while the sheet is open.
    if (shop.id.isEmpty()) return nullptr;
    auto* sheet = new SocialPromotionFormSheet(ctx, shop, std::move(promotion), context);
    sheet->open();
    return sheet;
}
