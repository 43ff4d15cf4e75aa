/*
 * Shows a shop's coupons as a searchable, filterable list with figures above it, and opens the
 * form sheet to add or edit one. The page state holds the data and sends two signals: changed
 * leads to refresh, which redoes the figures and picks the visible body, and filterChanged leads
 * to buildChips. A formatter turns a stored document into the texts, colours and icons that the
 * card delegate paints. A click on a card either copies the influencer's share kit or opens the
 * form, depending on where the mouse was pressed. Without a shop the page is just a notice.
 */
#include "social/ui/coupon_page.h"

#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "sale/ui/coupon_logic.h"
#include "social/coupon_page_state.h"
#include "social/ui/coupon_form_sheet.h"
#include "ui/card_delegate.h"
#include "ui/clear_layout.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/module_page_ui.h"
#include "ui/primary_button.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

QString cpgTr(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }

// Marks rows whose share glyph can be pressed. The formatter fills it; the tooltip and the click
// handler both read it.
constexpr int kCouponShareRole = QueryListModel::FirstAreaRole;

// The tickets' card: the share glyph of an influencer's coupon tells what it does.
class CouponCardDelegate : public CardDelegate {
public:
    using CardDelegate::CardDelegate;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index) override {
        // The cards are painted, not widgets, so the glyph cannot have a tooltip of its own: the
        // mouse position is compared with the glyph's rectangle instead.
        if (event && index.data(kCouponShareRole).toBool() && menuRect(option.rect).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), cpgTr("coupon_influencer_share_kit"), view);
            return true;
        }
        return CardDelegate::helpEvent(event, view, option, index);
    }
};

QueryListModel::Formatter cpgFormatter(const Boutique& shop, const platform::Clock& clock) {
    // The currency is copied, but the clock is held by reference and must live as long as the
    // model that uses this formatter.
    return [devise = shop.devise, &clock](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
        const std::optional<SocialPromotion> p = SocialPromotion::fromFirestore(doc.id(), doc.data());
        // A document that cannot be read as a coupon gives an empty value for every role, rather
        // than stopping the list.
        if (!p) return {};
        // Worked out at each request from the present time, so a status that depends on the time
        // is not stored with the row.
        const CouponLogic::Status status = CouponLogic::statusOf(*p, clock.now());
        switch (role) {
        case Qt::DisplayRole: return p->code;
        case QueryListModel::SubtitleRole: return p->titre;
        case QueryListModel::TrailingRole: return CouponLogic::badgeText(*p, devise);
        case QueryListModel::BadgeRole: return CouponLogic::statusText(status);
        case QueryListModel::BadgeColorRole: return CouponLogic::statusColor(status);
        // A phone's card has room for one line under the title: an influencer's coupon names him.
        case QueryListModel::DetailRole:
            return p->isInfluencer() ? CouponLogic::influencerLine(*p) : CouponLogic::metaLine(*p, devise, std::nullopt);
        case QueryListModel::LeadingIconRole: return QStringLiteral("local_offer");
        case QueryListModel::AccentColorRole: return CouponLogic::statusColor(status);
        case QueryListModel::TrailingIconRole: return p->isInfluencer() ? QStringLiteral("share") : QVariant();
        // Must follow the same condition as the trailing icon above; otherwise a glyph would show
        // without reacting, or react without showing.
        case kCouponShareRole: return p->isInfluencer();
        default: return {};
        }
    };
}

}  // namespace

CouponPage::CouponPage(CouponUiContext ctx, Boutique shop, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("couponPage"));
    // A statement of its own because the next one moves shop away: within one call, the order in
    // which arguments are evaluated is not fixed, and the currency could be read too late.
    const QueryListModel::Formatter formatter = cpgFormatter(shop, ctx_.clock);
    state_ = new CouponPageState(ctx_.service, ctx_.clock, ctx_.settings, ctx_.clipboard, std::move(shop), formatter, this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 12, 16, 0);
    root->setSpacing(10);
    if (!state_->hasShop()) {
        auto* none = new QLabel(cpgTr("please_select_destination_shop"), this);
        none->setObjectName(QStringLiteral("couponNoShop"));
        none->setAlignment(Qt::AlignCenter);
        none->setWordWrap(true);
        root->addWidget(none, 1);
        // From here on the list, the chips and the floating button are not made and no signal is
        // connected. That is why eventFilter and resizeEvent test their pointers.
        return;
    }
    // An empty place in the page's order; refresh fills it, as buildChips does for chips_ below
    // the search.
    stats_ = new QVBoxLayout;
    stats_->setContentsMargins(0, 0, 0, 0);
    root->addLayout(stats_);
    auto* search = new QLineEdit(this);
    search->setObjectName(QStringLiteral("couponSearch"));
    root->addWidget(HeadingKit::fieldDecoration(search, QStringLiteral("search"), cpgTr("coupon_search"), cpgTr("coupon_search_hint")));
    connect(search, &QLineEdit::textChanged, state_, &CouponPageState::setSearch);
    chips_ = new QVBoxLayout;
    chips_->setContentsMargins(0, 0, 0, 0);
    root->addLayout(chips_);

    // The order in which pages are added is their index in refresh: 0 loading, 1 empty, 2 no
    // match, 3 list. A page put in between shifts the numbers there.
    bodies_ = new QStackedLayout;
    auto* loading = new QProgressBar(this);
    loading->setObjectName(QStringLiteral("couponLoading"));
    // Equal limits of 0 make Qt show a moving bar with no percentage.
    loading->setRange(0, 0);
    loading->setTextVisible(false);
    loading->setFixedHeight(4);
    auto* loadingBox = new QWidget(this);
    auto* lb = new QVBoxLayout(loadingBox);
    lb->addWidget(loading, 0, Qt::AlignTop);
    bodies_->addWidget(loadingBox);
    // Stays null for a user who may not manage coupons, so the empty page offers no button.
    QWidget* add = nullptr;
    if (state_->canManage()) add = PrimaryButton::make(cpgTr("coupon_add"), [this] { openForm(); }, false);
    QWidget* empty = ModulePageUi::emptyState(QStringLiteral("local_offer"), cpgTr("coupons_empty"), add, AppTranslations::tr(state_->emptyHintKey()));
    empty->setObjectName(QStringLiteral("couponEmpty"));
    bodies_->addWidget(empty);
    QWidget* noMatch = ModulePageUi::emptyState(QStringLiteral("search_off"), cpgTr("coupon_search_empty"));
    noMatch->setObjectName(QStringLiteral("couponNoMatch"));
    bodies_->addWidget(noMatch);
    // Room under the last card so that the floating button hides none.
    list_ = ModulePageUi::paintedList(QStringLiteral("couponList"), 88);
    list_->setSpacing(5);
    list_->setItemDelegate(new CouponCardDelegate(list_));
    list_->setModel(state_->list());
    // The clicked signal tells the row but not the position, so eventFilter notes it at the press.
    // The filter goes on the viewport because that is the widget which receives a list's mouse
    // events.
    list_->viewport()->installEventFilter(this);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) {
        // Both the glyph's rectangle and pressedAt_ are in viewport coordinates. A press on the
        // glyph of an influencer's coupon copies the kit, whatever the user's rights; any other
        // click opens the form, for managers only.
        if (i.data(kCouponShareRole).toBool() && CardDelegate::menuRect(list_->visualRect(i)).contains(pressedAt_)) copyShareKit(i.row());
        else if (state_->canManage()) openForm(i.row());
    });
    bodies_->addWidget(list_);
    root->addLayout(bodies_, 1);

    if (state_->canManage()) {
        fab_ = ModulePageUi::fab(cpgTr("coupon_add"), [this] { openForm(); });
        // The button floats over the page and is in no layout, so it needs its parent and its
        // position set by hand.
        fab_->setParent(this);
        fab_->setObjectName(QStringLiteral("couponAdd"));
        ModulePageUi::placeFab(fab_);
        ModulePageUi::raiseFloating(fab_);
    }
    connect(state_, &CouponPageState::changed, this, &CouponPage::refresh);
    connect(state_, &CouponPageState::filterChanged, this, &CouponPage::buildChips);
    // Both parts are filled once here, since the signals report only later changes.
    buildChips();
    refresh();
}

// Makes the chips anew, so that the selected one is marked from the state's filter. Kept apart
// from refresh: new data does not rebuild the chips.
void CouponPage::buildChips() {
    clearLayout(chips_);
    QList<QWidget*> chips;
    const std::vector<std::pair<QString, const char*>> filters = {{"all", "coupon_filter_all"},
                                                                  {"active", "coupon_filter_active"},
                                                                  {"inactive", "coupon_filter_inactive"},
                                                                  {"influencer", "coupon_filter_influencer"}};
    for (const auto& [value, key] : filters) {
        // Copies the value into the handler, as the list of filters is gone by the time a chip is
        // clicked.
        QWidget* chip = ModulePageUi::filterChip(cpgTr(key), [this, v = value] { state_->setFilter(v); }, state_->filter() == value);
        chip->setObjectName(QStringLiteral("couponFilter_") + value);
        chips << chip;
    }
    chips_->addWidget(ModulePageUi::filterChipsWrapped(chips));
}

// Replaces the row of figures and shows the body that fits the state. The search field lies
// outside the cleared layout, so typing is not interrupted.
void CouponPage::refresh() {
    clearLayout(stats_);
    const CouponPageState::Figures f = state_->figures();
    auto* row = new QWidget(this);
    // The three cards sit in one widget, so clearing stats_ next time has a single item to remove.
    // Equal stretch gives them the same width.
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    h->addWidget(HeadingKit::statCard(Theme::brand, QStringLiteral("local_offer"), cpgTr("coupon_stat_total"), QString::number(f.total), row), 1);
    h->addWidget(HeadingKit::statCard(Theme::successGreen, QStringLiteral("check_circle"), cpgTr("coupon_stat_active"),
                                      QString::number(f.usable), row), 1);
    h->addWidget(HeadingKit::statCard(Theme::orange, QStringLiteral("trending_up"), cpgTr("coupon_stat_uses"), QString::number(f.uses), row), 1);
    row->setObjectName(QStringLiteral("couponFigures"));
    stats_->addWidget(row);
    switch (state_->body()) {
    // Shares the loading page to complete the switch; a page built without a shop returns from the
    // constructor before it reaches this method.
    case CouponPageState::Body::noShop:
    case CouponPageState::Body::loading: bodies_->setCurrentIndex(0); break;
    case CouponPageState::Body::empty: bodies_->setCurrentIndex(1); break;
    case CouponPageState::Body::noMatch: bodies_->setCurrentIndex(2); break;
    case CouponPageState::Body::list: bodies_->setCurrentIndex(3); break;
    }
    // The new row of figures is a younger child of the page, and Qt stacks those above older ones,
    // so the floating button is raised again.
    if (fab_) ModulePageUi::raiseFloating(fab_);
}

// A row of 0 or more edits that coupon; a negative one opens an empty form. The right to manage is
// checked here as well, so a new caller cannot skip it.
void CouponPage::openForm(int row) {
    if (!state_->canManage()) return;
    std::optional<SocialPromotion> p;
    if (row >= 0) {
        p = state_->promotionAt(row);
        // A row with no coupon behind it must stop here: going on with an empty value would open
        // the form for a new coupon.
        if (!p) return;
    }
    showCouponFormSheet(ctx_, this, state_->shop(), std::move(p));
}

void CouponPage::copyShareKit(int row) {
    const std::optional<SocialPromotion> p = state_->promotionAt(row);
    if (!p) return;
    const CouponPageState::Outcome out = state_->copyShareKit(*p);
    // The message is translated in all cases here, unlike the form's outcomes, which may carry
    // ready text.
    const QString text = AppTranslations::tr(out.messageKey);
    out.error ? MakeForm::errorMessage(ctx_.toasts, text, cpgTr("error")) : MakeForm::successMessage(ctx_.toasts, text, cpgTr("success"));
}

// Notes the position and passes the event on, so the list still handles the press and sends
// clicked afterwards.
bool CouponPage::eventFilter(QObject* watched, QEvent* event) {
    if (list_ && watched == list_->viewport() && event->type() == QEvent::MouseButtonPress)
        pressedAt_ = static_cast<QMouseEvent*>(event)->position().toPoint();
    return QWidget::eventFilter(watched, event);
}

void CouponPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout moves the floating button, so it is placed again after each change of size.
    if (fab_) ModulePageUi::placeFab(fab_);
}
