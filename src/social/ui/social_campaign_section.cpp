/*
 * Offers a campaign message to a segment of clients: a tappable card opens a bottom sheet holding
 * the form. In the form, the user's choices are written to the state object, and its changed
 * signal brings the recipient count and the sending flag back through refresh(). Sending awaits
 * the state's outcome, reports it as a toast and may close the enclosing sheet. The card's
 * subtitle is set first from the shop it was given, then again once the shop's own document has
 * loaded.
 */
#include "social/ui/social_campaign_section.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "social/social_campaign_sheet_state.h"
#include "social/social_client_segment.h"
#include "social/social_sms_readiness.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/primary_button.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

SocialCampaignSheet::SocialCampaignSheet(SocialCampaignSources sources, Boutique shop, QWidget* parent)
    : QWidget(parent), sources_(sources),
      state_(new SocialCampaignSheetState(sources.segments, sources.campaigns, sources.presence, sources.db, sources.guard,
                                          std::move(shop), this)) {
    setObjectName(QStringLiteral("socialCampaignSheet"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(20, 8, 20, 16);
    l->setSpacing(10);
    auto* title = new QLabel(T("social_campaigns_title"), this);
    title->setObjectName(QStringLiteral("socialCampaignSheetTitle"));
    title->setWordWrap(true);
    Theme::setLook(title, "title");
    l->addWidget(title);

    auto* segmentLabel = new QLabel(T("social_campaign_segment"), this);
    Theme::setLook(segmentLabel, "fieldLabel");
    l->addWidget(segmentLabel);
    segment_ = new QComboBox(this);
    segment_->setObjectName(QStringLiteral("socialCampaignSegment"));
    for (const SocialClientSegment s : kSocialClientSegments) segment_->addItem(AppTranslations::tr(socialSegmentLabelKey(s)), int(s));
    // Uses the enum value as a row index, which holds only while kSocialClientSegments lists its
    // values in order from 0. If value 1 came first, choosing index 1 would select the wrong row.
    // The handler below reads the item's data instead, so it does not depend on the order.
    segment_->setCurrentIndex(int(state_->segment()));
    l->addWidget(segment_);
    recipients_ = new QLabel(this);
    recipients_->setObjectName(QStringLiteral("socialCampaignRecipients"));
    Theme::setText(recipients_, Theme::tokens().type.caption, 500, Theme::Tone::slate);
    l->addWidget(recipients_);

    auto* messageLabel = new QLabel(T("social_campaign_message"), this);
    Theme::setLook(messageLabel, "fieldLabel");
    l->addWidget(messageLabel);
    message_ = new QPlainTextEdit(this);
    message_->setObjectName(QStringLiteral("socialCampaignMessage"));
    message_->setPlainText(state_->message());
    // Room for five lines plus 16 pixels: a line spacing of 18 gives 106.
    message_->setFixedHeight(QFontMetrics(message_->font()).lineSpacing() * 5 + 16);
    l->addWidget(message_);
    auto* enhance = new QPushButton(T("social_enhance_caption"), this);
    enhance->setObjectName(QStringLiteral("socialCampaignEnhance"));
    Theme::setLook(enhance, "quiet");
    l->addWidget(enhance, 0, Qt::AlignRight);
    send_ = PrimaryButton::make(T("social_campaign_send"), [this] { runInBackground(send()); }, true, false, this);
    send_->setObjectName(QStringLiteral("socialCampaignSend"));
    l->addWidget(send_);

    // activated fires when the user picks a row, not when code sets the index, so the initial
    // selection never calls setSegment().
    connect(segment_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        runInBackground(state_->setSegment(SocialClientSegment(segment_->itemData(index).toInt())));
    });
    connect(message_, &QPlainTextEdit::textChanged, this, [this] { state_->setMessage(message_->toPlainText()); });
    // enhance() changes the message inside the state, and refresh() does not touch the text field,
    // so the new text has to be copied back here. That fires textChanged, which hands the same
    // text to the state again.
    connect(enhance, &QPushButton::clicked, this, [this] {
        state_->enhance();
        message_->setPlainText(state_->message());
    });
    connect(state_, &SocialCampaignSheetState::changed, this, &SocialCampaignSheet::refresh);
    // Fills the label and button before the first signal. start() comes last, so that changes it
    // reports find refresh() connected.
    refresh();
    runInBackground(state_->start());
}

// An empty count text hides the label, so no blank line is left in the form.
void SocialCampaignSheet::refresh() {
    const QString count = state_->recipientsText();
    recipients_->setText(count);
    recipients_->setVisible(!count.isEmpty());
    send_->setLoading(state_->isSending());
}

QCoro::Task<void> SocialCampaignSheet::send() {
    // The sheet may be destroyed while the send is awaited. After that point the form is reached
    // only through self, and the toast reference is taken now because sources_ belongs to the
    // form.
    QPointer<SocialCampaignSheet> self(this);
    ToastCenter& toasts = sources_.toasts;
    auto sending = state_->send();
    const SocialCampaignSheetState::Outcome outcome = co_await sending;
    // An outcome without text has nothing to report: no toast appears and the sheet stays open.
    if (outcome.text.isEmpty()) co_return;
    if (!outcome.ok) {
        MakeForm::errorMessage(toasts, outcome.text, outcome.title);
        co_return;
    }
    if (self && outcome.closeSheet) {
        // The form sits inside a scroll area, so the bottom sheet is several parents up. The walk
        // closes the nearest one and does nothing if the form was placed elsewhere.
        for (QWidget* w = self->parentWidget(); w; w = w->parentWidget())
            if (auto* sheet = qobject_cast<BottomSheet*>(w)) {
                sheet->close();
                break;
            }
    }
    // Also reached when the form is already gone, so the user still learns that the send
    // succeeded.
    MakeForm::successMessage(toasts, outcome.text, outcome.title);
}

BottomSheet* showSocialCampaignSheet(SocialCampaignSources sources, Boutique shop, QWidget* host) {
    auto* sheet = new BottomSheet(host, 0.9, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("socialCampaignBottomSheet"));
    sheet->setPanelColor(Theme::surface);
    QVBoxLayout* pl = sheet->panelLayout();
    pl->addWidget(HeadingKit::sheetHandle());
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the form, and being resizable it fits the form to its
    // width.
    scroll->setWidget(new SocialCampaignSheet(sources, std::move(shop)));
    pl->addWidget(scroll, 1);
    sheet->open();
    return sheet;
}

SocialCampaignSection::SocialCampaignSection(SocialCampaignSources sources, Boutique shop, QWidget* parent)
    : QWidget(parent), sources_(sources), shop_(std::move(shop)) {
    setObjectName(QStringLiteral("socialCampaignSection"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Card* card = CheckoutUiTheme::card();
    card->setObjectName(QStringLiteral("socialCampaignCard"));
    card->setTappable(true);
    auto* l = new QHBoxLayout(card);
    l->setContentsMargins(16, 14, 16, 14);
    l->setSpacing(12);
    l->addWidget(Icons::label(QStringLiteral("campaign"), Theme::brand, 28, card));
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(T("social_campaigns_title"), card);
    title->setWordWrap(true);
    Theme::setText(title, Theme::tokens().type.large, 700, Theme::Tone::ink);
    subtitle_ = new QLabel(card);
    subtitle_->setObjectName(QStringLiteral("socialCampaignSubtitle"));
    subtitle_->setWordWrap(true);
    Theme::setText(subtitle_, Theme::tokens().type.small, 500, Theme::Tone::slate);
    subtitle_->setText(T(socialSmsReady(shop_) ? "social_campaigns_hint" : "social_campaigns_setup_required"));
    texts->addWidget(title);
    texts->addWidget(subtitle_);
    l->addLayout(texts, 1);
    l->addWidget(Icons::label(QStringLiteral("chevron_right"), Theme::slate, 22, card));
    outer->addWidget(card);
    connect(card, &Card::tapped, this, [this] { open(); });
    // The card's copy of the shop may hold no secrets: the shop's own document says.
    QPointer<QLabel> label(subtitle_);
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
    // the coroutine's frame, while captures would live in the lambda object, which ends with the
    // constructor, possibly before the load does.
    auto readOwn = [](docdb::Database db, WriteGuardService* guard, QString id, QPointer<QLabel> target) -> QCoro::Task<void> {
        auto reading = Boutique::loadWithSecrets(db, *guard, id);
        const std::optional<Boutique> own = co_await reading;
        // If no shop was loaded or the label is gone, the first subtitle stands. Only the label
        // changes here; shop_ stays as it was given.
        if (own && target) target->setText(T(socialSmsReady(*own) ? "social_campaigns_hint" : "social_campaigns_setup_required"));
    };
    runInBackground(readOwn(sources_.db, &sources_.guard, shop_.id, label));
}

BottomSheet* SocialCampaignSection::open() { return showSocialCampaignSheet(sources_, shop_, this); }
