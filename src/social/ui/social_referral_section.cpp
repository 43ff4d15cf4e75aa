/*
 * Shows a shop's referral settings as one card and keeps its widgets in step with the state
 * object. build() makes the widgets once; refresh() copies the state into them on each changed
 * signal and after an action's outcome. The switch, the reward field and the share button pass
 * what the person did to the state, and the outcome comes back through refused(), which toasts a
 * denial and then refreshes. Background tasks reach the section through a QPointer, because it may
 * be destroyed before they finish.
 */
#include "social/ui/social_referral_section.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "social/social_presence_service.h"
#include "social/social_referral_section_state.h"
#include "social/ui/social_services.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/primary_button.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"
#include "ui/toast_layer.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString srsTr(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }

// The convention for an error the client raised: "Exception: " and its message.
QString srsFailureText(std::exception_ptr failure) {
    // An exception_ptr cannot be read directly, so it is rethrown to get at the message: a
    // std::runtime_error saying "offline" gives "Exception: offline". Anything not derived from
    // std::exception has no what() and gets the general error text. The pointer must not be null,
    // which std::rethrow_exception does not allow.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
    } catch (...) {
        return srsTr("error");
    }
}
}  // namespace

// Makes the state from the shared social services and hands it to the constructor below, so both
// ways in take ownership and build alike.
SocialReferralSection::SocialReferralSection(SocialUiSources sources, Boutique shop, QWidget* parent)
    : SocialReferralSection(new SocialReferralSectionState(sources.social.settings(), sources.social.presence(), sources.social.share(),
                                                           sources.session, std::move(shop)),
                            sources.toasts, parent) {}

SocialReferralSection::SocialReferralSection(SocialReferralSectionState* state, ToastCenter& toasts, QWidget* parent)
    : QWidget(parent), state_(state), toasts_(toasts) {
    setObjectName(QStringLiteral("socialReferralSection"));
    // From here the state is deleted with the section, so a caller that passed one in must not
    // delete it. It must not be null either, as it is used unchecked.
    state_->setParent(this);
    build();
}

void SocialReferralSection::build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    // Without a shop the widget pointers stay null and changed is not connected, so refresh() is
    // not called; resizeEvent() tests buttons_ for this case.
    if (!state_->hasShop()) return;
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("socialReferralCard"));
    Theme::setLook(card, "card");
    root->addWidget(card);
    auto* col = new QVBoxLayout(card);
    col->setSpacing(8);
    col->addWidget(HeadingKit::label(srsTr("social_referral_title"), HeadingKit::heading(16), card));
    auto* hint = HeadingKit::label(srsTr("social_referral_hint"), HeadingKit::body(Theme::slate, 12, 400), card);
    hint->setWordWrap(true);
    col->addWidget(hint);

    enabled_ = new QCheckBox(srsTr("social_referral_enabled"), card);
    enabled_->setObjectName(QStringLiteral("socialReferralEnabled"));
    Theme::setLook(enabled_, "formSwitch");
    col->addWidget(enabled_);
    // toggled fires for a change made in code as well as for a click, which is why refresh()
    // blocks it while it sets the switch.
    connect(enabled_, &QCheckBox::toggled, this, [this](bool on) {
        QPointer<SocialReferralSection> self(this);
        runInBackground(
            [](QPointer<SocialReferralSection> s, SocialReferralSectionState* st, bool value) -> QCoro::Task<void> {
                auto setting = st->setEnabled(value);
                const auto outcome = co_await setting;
                // Tested after the wait, since the section may have gone while the setting was
                // being stored.
                if (s) s->refused(int(outcome));
            }(self, state_, on),
            [self](std::exception_ptr failure) {
                if (self) self->toasts_.show(ToastCenter::Kind::Error, srsTr("error"), srsFailureText(failure));
            });
    });

    // What matters only while the programme is on sits in this one widget, so refresh() shows or
    // hides the reward, code and buttons with a single call.
    onBlock_ = new QWidget(card);
    auto* on = new QVBoxLayout(onBlock_);
    on->setContentsMargins(0, 0, 0, 0);
    on->setSpacing(8);
    reward_ = new QLineEdit(onBlock_);
    reward_->setObjectName(QStringLiteral("socialReferralReward"));
    on->addWidget(HeadingKit::fieldDecoration(reward_, QStringLiteral("card_giftcard"), srsTr("social_referral_reward")));
    // The reward is submitted on Enter. Until then it is just text in the field, and the next
    // refresh() puts the stored label back over it.
    connect(reward_, &QLineEdit::returnPressed, this, [this] { refused(int(state_->submitReward(reward_->text()))); });
    code_ = HeadingKit::label(QString(), HeadingKit::body(Theme::darkText, 14, 600), onBlock_);
    code_->setObjectName(QStringLiteral("socialReferralCode"));
    code_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    on->addWidget(code_);
    auto* buttons = new QHBoxLayout;
    buttons_ = buttons;
    buttons->setSpacing(8);
    copy_ = new QPushButton(srsTr("social_copy_caption"), onBlock_);
    copy_->setObjectName(QStringLiteral("socialReferralCopy"));
    copy_->setIcon(Icons::icon(QStringLiteral("content_copy"), Theme::brand, 18));
    Theme::setLook(copy_, "outline");
    connect(copy_, &QPushButton::clicked, this, [this] {
        // A failure here goes to logBackgroundFailure() and not to a toast, unlike the share
        // button's.
        runInBackground(state_->copy(), logBackgroundFailure(QStringLiteral("referral copy")));
    });
    buttons->addWidget(copy_, 1);
    share_ = new PrimaryButton(srsTr("social_referral_share"), onBlock_);
    share_->setObjectName(QStringLiteral("socialReferralShare"));
    share_->setIcon(Icons::icon(QStringLiteral("share"), Theme::onBrand, 18));
    connect(share_, &QPushButton::clicked, this, [this] {
        QPointer<SocialReferralSection> self(this);
        runInBackground(
            [](QPointer<SocialReferralSection> s, SocialReferralSectionState* st) -> QCoro::Task<void> {
                auto sharing = st->share();
                const auto outcome = co_await sharing;
                if (s) s->refused(int(outcome));
            }(self, state_),
            [self](std::exception_ptr failure) {
                if (self) self->toasts_.show(ToastCenter::Kind::Error, srsTr("error"), srsFailureText(failure));
            });
    });
    buttons->addWidget(share_, 1);
    on->addLayout(buttons);
    col->addWidget(onBlock_);

    // Connected after the widgets exist, because refresh() uses them without a null check.
    connect(state_, &SocialReferralSectionState::changed, this, &SocialReferralSection::refresh);
    refresh();
}

void SocialReferralSection::refresh() {
    const SocialCommerceSettings& s = state_->settings();
    const bool may = state_->canManage();
    {
        // Without the blocker, setting a differing value would emit toggled, and the handler in
        // build() would send it to the state as if the person had switched it. The braces lift the
        // block straight after.
        const QSignalBlocker quiet(enabled_);
        enabled_->setChecked(s.referralEnabled);
    }
    // The switch stays locked until the settings are loaded and while an action runs, so a second
    // toggle cannot start on top of the first.
    enabled_->setEnabled(may && state_->loaded() && !state_->busy());
    onBlock_->setVisible(s.referralEnabled);
    // setText() moves the cursor and clears the undo history, so a field that already shows the
    // stored label is left alone.
    if (reward_->text() != s.referralRewardLabel) reward_->setText(s.referralRewardLabel);
    reward_->setReadOnly(!may);
    code_->setText(state_->codeLine());
    code_->setVisible(!s.referralCode.isEmpty());
    copy_->setEnabled(state_->canCopy());
    share_->setLoading(state_->busy());
}

void SocialReferralSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!buttons_) return;
    // Both labels side by side are wider than a phone; stacked, they share no stretch, which
    // would spread the card's lines apart.
    const bool stacked = Theme::bandFor(width()) <= Theme::Band::phone;
    buttons_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // For the two buttons this gives stretches 0 and 0 when stacked, and 1 and 1 side by side, the
    // values build() started with.
    for (int i = 0; i < buttons_->count(); ++i) buttons_->setStretch(i, stacked ? 0 : 1);
}

// Takes every outcome, not just refusals. It is an int because the header only forward-declares
// the state class and so cannot name its nested Outcome.
void SocialReferralSection::refused(int outcome) {
    if (outcome == int(SocialReferralSectionState::Outcome::denied))
        toasts_.show(ToastCenter::Kind::Error, srsTr("error"), srsTr("access_denied"));
    // A refused switch goes back to what is stored.
    refresh();
}
