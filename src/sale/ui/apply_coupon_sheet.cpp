/*
 * Lists a shop's promotions as tickets and hands the one applied, with its discount, back to the
 * checkout. The data lives in an ApplyCouponState: typed text goes to its setQuery, and each
 * changed signal runs rebuild, which replaces the header and the body from the state's current
 * values. The search field is made once and survives these rebuilds. A tap on a ticket goes
 * through the state's apply, and only a result from there closes the sheet and reaches the
 * callback. showApplyCouponSheet wraps this life in a coroutine that ends when the sheet closes.
 */
#include "sale/ui/apply_coupon_sheet.h"

#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/offline_safe.h"
#include "sale/ui/coupon_ticket_card.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include "ui/clear_scroll.h"

namespace {

// The icon and two lines shown instead of the list.
QWidget* notice(const QString& icon, const QColor& color, const QString& title, const QString& hint, const char* name) {
    // The box has no parent until rebuild adds it to the body layout, which then gives it one.
    auto* box = new QWidget;
    box->setObjectName(QString::fromUtf8(name));
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(24, 32, 24, 32);
    l->setSpacing(8);
    // Spare height is split 1 to 2 with the stretch at the end, so the text sits above the middle:
    // of 90 spare pixels, 30 go above and 60 below.
    l->addStretch(1);
    l->addWidget(Icons::label(icon, color, 48, box), 0, Qt::AlignHCenter);
    auto* head = HeadingKit::label(title, HeadingKit::heading(16), box);
    head->setAlignment(Qt::AlignCenter);
    head->setWordWrap(true);
    head->setObjectName(QStringLiteral("noticeTitle"));
    l->addWidget(head);
    auto* text = HeadingKit::label(hint, HeadingKit::body(Theme::slate, 13), box);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setObjectName(QStringLiteral("noticeText"));
    l->addWidget(text);
    l->addStretch(2);
    return box;
}
}  // namespace

ApplyCouponSheet::ApplyCouponSheet(docdb::Database db, WriteGuardService& guard, platform::Clock& clock, ToastCenter& toasts,
                                   QString boutiqueId, QString devise, qint64 amount, OnApplied onApplied, QWidget* host)
    : BottomSheet(host, 0.78, Height::Exact), toasts_(toasts), onApplied_(std::move(onApplied)) {
    setObjectName(QStringLiteral("applyCouponSheet"));
    state_ = new ApplyCouponState(std::move(db), guard, clock, std::move(boutiqueId), std::move(devise), amount, this);
    QVBoxLayout* l = panelLayout();
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(HeadingKit::sheetHandle(panel()));
    // The header has a slot of its own above the search field, so rebuild can swap it without
    // moving the field or taking its focus.
    headerSlot_ = new QVBoxLayout;
    headerSlot_->setContentsMargins(0, 0, 0, 0);
    l->addLayout(headerSlot_);
    search_ = new QLineEdit(panel());
    search_->setObjectName(QStringLiteral("couponSearch"));
    QWidget* field = HeadingKit::fieldDecoration(search_, QStringLiteral("search"), T("coupon_search"), T("coupon_search_hint"));
    auto* fieldRow = new QVBoxLayout;
    fieldRow->setContentsMargins(20, 4, 20, 12);
    fieldRow->addWidget(field);
    l->addLayout(fieldRow);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    l->addLayout(body_, 1);

    // Connected before load starts, so that a signal sent early in the load is not missed.
    connect(search_, &QLineEdit::textChanged, state_, &ApplyCouponState::setQuery);
    connect(state_, &ApplyCouponState::changed, this, &ApplyCouponSheet::rebuild);
    connect(state_, &ApplyCouponState::toast, this, [this](bool ok, const QString& m, const QString& title) {
        ok ? MakeForm::successMessage(toasts_, m, title) : MakeForm::errorMessage(toasts_, m, title);
    });
    // Drawn once by hand, so the sheet has a header and a body before the load reports anything.
    rebuild();
    runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("coupon list")));
}

// Safe to repeat for every change, because both replaced widgets are tracked in header_ and
// shown_, which are null only on the first run.
void ApplyCouponSheet::rebuild() {
    const ApplyCouponState& s = *state_;
    // The header's count is of every promotion read, whatever the search.
    if (header_) header_->hide(), header_->deleteLater();
    header_ = HeadingKit::sheetHeader(QStringLiteral("local_offer"),
                                    CountText::tr(QStringLiteral("coupon_apply_select_hint"), s.enabledCount()),
                                    T("coupon_apply_title"), [this] { close(); }, panel());
    header_->setObjectName(QStringLiteral("couponSheetHeader"));
    headerSlot_->addWidget(header_);

    // The old body is hidden at once so that it takes no room beside its successor, but deleted
    // only from the event loop. A tap runs inside the card's own mouse handler, and a direct
    // delete there would destroy the card while that handler is still running.
    if (shown_) shown_->hide(), shown_->deleteLater();
    // The order of the tests matters: loading hides an earlier failure, and a failure is told
    // before emptiness, so a list that could not be read is not announced as a shop without
    // promotions.
    if (s.loading()) {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("couponsLoading"));
        auto* bl = new QVBoxLayout(box);
        bl->addWidget(new Spinner(36, 3, Theme::brand, box), 0, Qt::AlignCenter);
        shown_ = box;
    } else if (!s.failure().isEmpty()) {
        shown_ = notice(QStringLiteral("error"), Theme::softRed, T("error"), s.failure(), "couponsFailed");
    } else if (s.empty() == ApplyCouponState::Empty::NoPromotions) {
        shown_ = notice(QStringLiteral("local_offer"), Theme::slate, T("coupons_empty"), T("coupons_empty_hint"), "couponsEmpty");
    } else if (s.empty() == ApplyCouponState::Empty::NoMatch) {
        shown_ = notice(QStringLiteral("search_off"), Theme::slate, T("coupon_search_empty"), T("coupon_search_empty_hint"),
                        "couponsNoMatch");
    } else {
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("couponList"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        showPageThrough(scroll);
        auto* list = new QWidget;
        list->setObjectName(QStringLiteral("couponCards"));
        auto* ll = new QVBoxLayout(list);
        ll->setContentsMargins(12, 0, 12, 16);
        ll->setSpacing(10);
        for (const ApplyCouponState::Card& c : s.cards()) {
            HeadingKit::TicketOptions options;
            options.disabledReason = c.reason;
            options.previewDiscount = c.preview;
            std::function<void()> onTap;
            // A card with a reason against it, or one being applied, gets an empty function, which
            // the ticket frame checks for before calling. The id is captured by value because the
            // handler outlives this loop.
            if (c.reason.isEmpty() && !c.applying) onTap = [this, id = c.promotion.id] { tapped(id); };
            // The reason counts twice: it is printed on the ticket through the options, and it
            // takes the chevron away.
            QWidget* card = HeadingKit::ticketCard(c.promotion, s.now(), s.devise(), std::move(onTap), c.reason.isEmpty(), options, list);
            card->setProperty("promotionId", c.promotion.id);
            // A card being applied has no reason to print, so the dimming is what tells it from
            // its neighbours. The card takes ownership of the effect.
            if (c.applying) {
                auto* dim = new QGraphicsOpacityEffect(card);
                dim->setOpacity(0.7);
                card->setGraphicsEffect(dim);
            }
            ll->addWidget(card);
        }
        // Takes up the height left under a short list, so the cards stay at the top instead of
        // spreading out.
        ll->addStretch(1);
        scroll->setWidget(list);
        shown_ = scroll;
    }
    body_->addWidget(shown_, 1);
}

// The id refers to the string held by the tapped card's handler. It stays valid through a rebuild
// during apply, since that only schedules the card's deletion.
void ApplyCouponSheet::tapped(const QString& promotionId) {
    const std::optional<ApplyCouponState::Applied> applied = state_->apply(promotionId);
    if (!applied) return;
    // Closed first, then the caller told once, then the toast.
    const QString message = state_->appliedMessage(*applied);
    // The callback is copied and the message built before closing, so neither is fetched from the
    // sheet or its state afterwards.
    OnApplied onApplied = onApplied_;
    close(QVariant(true));
    if (onApplied) onApplied(applied->promotion, applied->discount);
    MakeForm::successMessage(toasts_, message, T("success"));
}

// The coroutine keeps its own copies of the values, but guard, clock and toasts are references and
// must stay alive until the sheet has closed.
QCoro::Task<void> showApplyCouponSheet(docdb::Database db, WriteGuardService& guard, platform::Clock& clock, ToastCenter& toasts,
                                       QString boutiqueId, QString devise, qint64 amount, ApplyCouponSheet::OnApplied onApplied,
                                       QWidget* host) {
    if (boutiqueId.isEmpty()) co_return;
    auto* sheet = new ApplyCouponSheet(std::move(db), guard, clock, toasts, std::move(boutiqueId), std::move(devise), amount,
                                       std::move(onApplied), host);
    sheet->open();
    // The task is held in a named local, so it lives in the coroutine's frame for as long as the
    // sheet is open.
    auto closed = sheet->result();
    co_await closed;
}
