/*
 * Shows a shop's Meta connection as a small card, drawn from a MetaApiStatusCardState that it
 * owns. The first time the card is shown it starts the load; each changed signal then leads to
 * rebuild(), which makes the content again from the state. The main button goes through the
 * state's openSetup(), and the state opens the sheet with the function handed to it in the
 * constructor. Closing the state in the destructor ends its work with the card.
 */
#include "meta/ui/meta_api_status_card.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "meta/meta_api_status_card_state.h"
#include "meta/meta_services.h"
#include "meta/ui/meta_api_setup_sheet.h"
#include "meta/ui/meta_facebook_page_info_sheet.h"
#include "ui/card_frame.h"
#include "ui/clear_layout.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/primary_button.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A rounded tile or pill of a pale tint of its colour.
class MscTint : public QWidget {
public:
    // The colour given is the full one: painting reduces it to 12 % opacity, so callers can use
    // the same colour for the tint and for the icon or text on it.
    MscTint(QColor color, int radius, QWidget* parent) : QWidget(parent), color_(color), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(color_, 0.12));
        p.drawRoundedRect(QRectF(rect()), radius_, radius_);
    }

private:
    QColor color_;
    int radius_;
};

class MscFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        CardFrame::paintFlat(p, rect().adjusted(0, 0, -1, -1));
    }
};

// Opens the set-up sheet and finishes when it has closed, so the state can wait for the whole
// visit. If the card has been destroyed by the time this is called, it finishes at once without a
// sheet.
QCoro::Task<void> mscOpenSheet(QPointer<QWidget> host, MetaUiSources sources, Boutique shop, std::function<void()> changed) {
    if (!host) co_return;
    auto showing = openMetaApiSetupSheet(host, sources, std::move(shop), std::move(changed));
    co_await showing;
}

// Orange for a connection still to finish.
const QColor kMscPending(0xFF, 0x57, 0x22);

}  // namespace

MetaApiStatusCard::MetaApiStatusCard(MetaUiSources sources, Boutique shop, std::function<void()> onChanged, bool compact, QWidget* parent)
    : QWidget(parent), sources_(sources), compact_(compact) {
    setObjectName(QStringLiteral("metaApiStatusCard"));
    QPointer<QWidget> self(this);
    // The shop is moved into the state here, so the opener asks the state for it at each call
    // instead of using the constructor's parameter. state_ is read when the opener runs, not when
    // it is captured; self lets mscOpenSheet() notice that the card is gone.
    state_ = new MetaApiStatusCardState(
        sources.meta.setup(), std::move(shop), std::move(onChanged),
        [self, sources, this](std::function<void()> changed) { return mscOpenSheet(self, sources, state_->shop(), std::move(changed)); }, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new MscFrame(this);
    outer->addWidget(frame);
    body_ = new QVBoxLayout(frame);
    const int pad = compact ? 14 : 16;
    body_->setContentsMargins(pad, pad, pad, pad);
    body_->setSpacing(Theme::tokens().spacing.base);
    connect(state_, &MetaApiStatusCardState::changed, this, &MetaApiStatusCard::rebuild);
    // Builds the card from the state's initial values, so it has content before it is shown and
    // before anything has loaded.
    rebuild();
}

// Closes the state before the QObject destructor deletes it as a child.
MetaApiStatusCard::~MetaApiStatusCard() { state_->close(); }

// Starts the load on the first show, so a card that is built but not shown asks for nothing. Qt
// sends a show event again after each hide, and started_ keeps those from loading again.
void MetaApiStatusCard::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (started_) return;
    started_ = true;
    runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("Meta status card")));
}

// Clears the card and lays it out again, top to bottom: title with badge, progress bar or message,
// account rows, page information button, main button. The frame and body_ are kept; the widgets
// made here last until the next change and must not be stored.
void MetaApiStatusCard::rebuild() {
    clearLayout(body_);
    const Theme::Tokens& t = Theme::tokens();
    const MetaApiStatusCardState& s = *state_;
    QWidget* frame = body_->parentWidget();

    auto* head = new QHBoxLayout;
    head->setSpacing(t.spacing.base);
    const QColor tileColor = s.ready() ? t.colors.brand : t.colors.facebook;
    auto* tile = new MscTint(tileColor, t.radii.small, frame);
    tile->setFixedSize(36, 36);
    auto* tl = new QVBoxLayout(tile);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(Icons::label(s.ready() ? QStringLiteral("check_circle") : QStringLiteral("facebook"), tileColor, 20, tile), 0, Qt::AlignCenter);
    head->addWidget(tile);
    auto* title = new QLabel(T("meta_setup_card_title"), frame);
    // Beside a badge that says what is missing, the title takes two lines on a phone.
    title->setWordWrap(true);
    Theme::setText(title, compact_ ? 15 : 16, 800, Theme::Tone::ink);
    head->addWidget(title, 1);
    // No badge while loading, because the connection's standing is not settled yet.
    if (!s.loading()) {
        const QColor badgeColor = s.ready() ? t.colors.brand : kMscPending;
        auto* badge = new MscTint(badgeColor, t.radii.chip, frame);
        badge->setObjectName(QStringLiteral("metaStatusBadge"));
        auto* bl = new QHBoxLayout(badge);
        bl->setContentsMargins(t.spacing.m, t.spacing.xxs, t.spacing.m, t.spacing.xxs);
        auto* text = new QLabel(s.badgeText(), badge);
        text->setObjectName(QStringLiteral("metaStatusBadgeText"));
        Theme::setText(text, t.type.caption, 800, Theme::Tone::none);
        Theme::setTextColor(text, badgeColor);
        bl->addWidget(text);
        head->addWidget(badge, 0, Qt::AlignVCenter);
    }
    body_->addLayout(head);

    if (s.loading()) {
        auto* bar = new QProgressBar(frame);
        bar->setObjectName(QStringLiteral("metaStatusProgress"));
        // A minimum and maximum of 0 put QProgressBar into its busy mode, which moves without
        // claiming a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(2);
        body_->addWidget(bar);
    } else {
        // A load error takes the place of the usual message. The error is shown as it is, whereas
        // the message is a key to translate; the object name changes with the case, so the two can
        // be told apart from outside.
        auto* line = new QLabel(s.loadError() ? *s.loadError() : T(s.messageKey()), frame);
        line->setObjectName(s.loadError() ? QStringLiteral("metaStatusError") : QStringLiteral("metaStatusText"));
        line->setWordWrap(true);
        line->setTextFormat(Qt::PlainText);
        Theme::setText(line, t.type.small, 500, s.loadError() ? Theme::Tone::error : Theme::Tone::slate);
        body_->addWidget(line);
    }
    if (s.showsAccountRows()) {
        struct R {
            MetaApiStatusCardState::Row row;
            const char* icon;
            QColor color;
            const char* name;
        };
        // A small table, so both accounts go through the same code and stay in this order. The
        // braced list lives until the loop ends, which keeps the references to its elements valid.
        for (const R& r : {R{s.facebookRow(), "facebook", t.colors.facebook, "metaStatusFacebookRow"},
                           R{s.instagramRow(), "camera_alt", t.colors.instagram, "metaStatusInstagramRow"}}) {
            auto* h = new QHBoxLayout;
            h->setSpacing(t.spacing.m);
            // A check or an empty ring tells the connection; the icon after it has the service's
            // own colour in either case.
            h->addWidget(Icons::label(r.row.connected ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                                      r.row.connected ? t.colors.brand : t.colors.greyLight, 18, frame));
            h->addWidget(Icons::label(QString::fromLatin1(r.icon), r.color, 18, frame));
            // Each account stays on one line, its text shortened when the card is too narrow,
            // whereas the message above wraps.
            auto* value = new ElidedLabel(r.row.text, frame);
            value->setObjectName(QString::fromLatin1(r.name));
            Theme::setText(value, t.type.body, 600, r.row.connected ? Theme::Tone::ink : Theme::Tone::slate);
            h->addWidget(value, 1);
            body_->addLayout(h);
        }
    }
    if (s.showsPageInfo()) {
        auto* info = new QPushButton(T("meta_facebook_page_info_view"), frame);
        info->setObjectName(QStringLiteral("metaStatusPageInfo"));
        Theme::setLook(info, "outline");
        Theme::setTextColor(info, t.colors.facebook);
        info->setIcon(Icons::icon(QStringLiteral("info_outline"), t.colors.facebook, 18));
        info->setEnabled(s.buttonsEnabled());
        connect(info, &QPushButton::clicked, this, [this] { showMetaFacebookPageInfoSheet(this, sources_, state_->shop()); });
        body_->addWidget(info);
    }
    auto* main = new PrimaryButton(T(s.mainLabelKey()), frame);
    main->setObjectName(QStringLiteral("metaStatusMain"));
    main->setIcon(Icons::icon(s.mainIcon(), t.colors.onBrand, 20));
    main->setMinimumHeight(42);
    // Brand colour once everything is ready, Facebook's blue while something is left to do,
    // matching the tile in the header.
    const QColor fill = s.ready() ? t.colors.brand : t.colors.facebook;
    // A held button reads as held: its fill faded.
    main->setExtraStyle(QStringLiteral("QPushButton { background: %1; }").arg(Theme::css(s.buttonsEnabled() ? fill : Theme::alpha(fill, 0.5))));
    main->setEnabled(s.buttonsEnabled());
    // Goes through the state instead of opening the sheet directly, so the state knows that a
    // visit is under way.
    connect(main, &QPushButton::clicked, this, [this] {
        runInBackground(state_->openSetup(), logBackgroundFailure(QStringLiteral("Meta set-up")));
    });
    body_->addWidget(main);
}
