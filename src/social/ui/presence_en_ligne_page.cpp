/*
 * Builds a shop's online presence hub and keeps it in step with a state object that holds the
 * current section, the status and the product lists. The constructor creates the widgets of the
 * narrow and the wide layout once; relayout moves the status bar and the scroll area between them
 * and decides what is visible. The state's signals lead to relayout and then to rebuildContent,
 * which replaces the section's widget when forced or when the content signature differs. User
 * actions go the other way, into the state, the share service or the navigator, and a reload comes
 * back as signals. Content is built only after relayout has placed the shared widgets once.
 */
#include "social/ui/presence_en_ligne_page.h"

#include "foundation/app_translations.h"
#include "foundation/device_helpers.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "shell/shell_routes.h"
#include "shell/shop_admin_routes.h"
#include "shell/ui/module_page_frame.h"
#include "social/social_share_service.h"
#include "social/ui/desktop_share_seams.h"
#include "social/ui/qt_clipboard.h"
#include "social/ui/social_analytics_enriched_card.h"
#include "social/ui/social_editorial_calendar_section.h"
#include "social/ui/social_hub_compact_status_bar.h"
#include "social/ui/social_hub_mobile_section_bar.h"
#include "social/ui/social_hub_overview.h"
#include "social/ui/social_hub_section_nav_panel.h"
#include "social/ui/social_hub_section_sheet.h"
#include "social/ui/social_hub_share_section.h"
#include "social/ui/social_promotions_section.h"
#include "social/ui/social_qr_dialog.h"
#include "social/ui/social_referral_section.h"
#include "social/ui/social_services.h"
#include "ui/bottom_sheet.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/pull_to_refresh.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kHubSideWidth = 260;

// The bar's title and subtitle, given the whole width the bar leaves it.
class SocialHubBarTitle : public QWidget {
public:
    using QWidget::QWidget;
    // 4000 is meant to exceed the room in the bar; the layout then shrinks the widget to what is
    // left. The height still comes from the two labels inside.
    QSize sizeHint() const override { return QSize(4000, QWidget::sizeHint().height()); }
};

QWidget* socialHubSectionHeader(SocialHubSection section, QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("socialHubSectionHeader"));
    const auto& sp = Theme::tokens().spacing;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, sp.xs);
    row->setSpacing(sp.m);
    row->addWidget(Icons::label(SocialHubSections::icon(section), Theme::brand, 22, header));
    auto* label = new QLabel(AppTranslations::tr(SocialHubSections::labelKey(section)), header);
    label->setWordWrap(true);
    Theme::setText(label, Theme::tokens().type.title, 700, Theme::Tone::ink);
    row->addWidget(label, 1);
    return header;
}

// Serves both as the page's spinner before the first status and as the stand-by content of a
// section that is loading.
QWidget* socialHubSpinner(QWidget* parent) {
    auto* holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("socialHubSpinner"));
    auto* col = new QVBoxLayout(holder);
    col->setContentsMargins(0, 48, 0, 48);
    col->addWidget(new Spinner(32, 3, Theme::brand, holder), 0, Qt::AlignHCenter | Qt::AlignTop);
    return holder;
}

// Joins the ids in list order, so adding, removing or reordering products changes the text, while
// a new name or price does not. An empty list gives an empty string.
QString socialHubProductIds(const std::vector<Produit>& products) {
    QStringList ids;
    for (const Produit& p : products) ids << p.id;
    return ids.join(QLatin1Char(','));
}
}  // namespace

// The sources hold references, so the services behind them must outlive the page. The shop is
// passed to the state as a copy, not moved, because the body below still reads it.
PresenceEnLignePage::PresenceEnLignePage(PresenceEnLigneSources sources, Boutique shop, std::optional<SocialHubSection> initial,
                                         Navigator& nav, QWidget* parent)
    : QWidget(parent), sources_(sources), navigator_(nav), state_(new PresenceEnLignePageState(sources.data, shop, initial, this)) {
    setObjectName(QStringLiteral("presenceEnLignePage"));
    const auto& sp = Theme::tokens().spacing;

    // Created without a parent and filled first; the frame receives it near the end of the
    // constructor.
    auto* page = new QWidget;
    pageColumn_ = new QVBoxLayout(page);
    pageColumn_->setContentsMargins(0, 0, 0, 0);
    pageColumn_->setSpacing(0);

    mobileBar_ = new SocialHubMobileSectionBar(state_->section(), page);
    connect(mobileBar_, &SocialHubMobileSectionBar::tapped, this, [this] { openSectionSheet(); });
    pageColumn_->addWidget(mobileBar_);
    // Stays empty until relayout moves the status bar into it for the narrow layout.
    narrowStatusHolder_ = new QWidget(page);
    auto* holderColumn = new QVBoxLayout(narrowStatusHolder_);
    holderColumn->setContentsMargins(sp.l, sp.m, sp.l, 0);
    pageColumn_->addWidget(narrowStatusHolder_);
    fullSpinner_ = socialHubSpinner(page);
    pageColumn_->addWidget(fullSpinner_, 1);

    body_ = new QWidget(page);
    auto* row = new QHBoxLayout(body_);
    row->setContentsMargins(sp.xxl, sp.l, sp.xxl, sp.xxl);
    row->setSpacing(sp.xxl);
    side_ = new QWidget(body_);
    side_->setObjectName(QStringLiteral("socialHubSidePanel"));
    side_->setFixedWidth(kHubSideWidth);
    sideColumn_ = new QVBoxLayout(side_);
    sideColumn_->setContentsMargins(0, 0, 0, 0);
    sideColumn_->setSpacing(sp.l);
    compact_ = new SocialHubCompactStatusBar(
        [this] {
            // This goes straight to the share service, while the copyLink quick action goes
            // through the state's shareShop.
            auto sharing = sources_.ui.social.share().shareShopLink(state_->shop(), QStringLiteral("copy"));
            runInBackground(std::move(sharing), logBackgroundFailure(QStringLiteral("social hub copy link")));
        },
        side_);
    sideColumn_->addWidget(compact_);
    nav_ = new SocialHubSectionNavPanel(state_->section(), side_);
    // The pick only tells the state; the highlight in both navigation widgets is set when
    // sectionChanged comes back.
    connect(nav_, &SocialHubSectionNavPanel::picked, state_, &PresenceEnLignePageState::selectSection);
    sideColumn_->addWidget(nav_);
    sideColumn_->addStretch(1);
    row->addWidget(side_, 0, Qt::AlignTop);

    auto* card = new Card(body_);
    mainCard_ = card;
    card->setObjectName(QStringLiteral("socialHubMainCard"));
    auto* cardColumn = new QVBoxLayout(card);
    // The card's shadow margins are added to the padding, so the content keeps its full inner gap
    // beside them.
    cardColumn->setContentsMargins(Card::shadowMargins() + QMargins(sp.x4, sp.xxl, sp.x4, sp.l));
    cardColumn->setSpacing(sp.l);
    auto* head = new QHBoxLayout;
    head->setSpacing(sp.m);
    cardIcon_ = new QLabel(card);
    cardIcon_->setFixedSize(24, 24);
    head->addWidget(cardIcon_);
    cardTitle_ = new QLabel(card);
    cardTitle_->setObjectName(QStringLiteral("socialHubCardTitle"));
    Theme::setText(cardTitle_, Theme::tokens().type.title, 700, Theme::Tone::ink);
    head->addWidget(cardTitle_, 1);
    cardColumn->addLayout(head);
    auto* divider = new QWidget(card);
    // A bare QWidget needs this attribute to be sure of painting the background its style gives
    // it.
    divider->setAttribute(Qt::WA_StyledBackground, true);
    divider->setFixedHeight(1);
    Theme::setLook(divider, "divider");
    cardColumn->addWidget(divider);
    row->addWidget(card, 1);
    pageColumn_->addWidget(body_, 1);

    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("socialHubScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("socialHubScrollContent"));
    scrollColumn_ = new QVBoxLayout(inner);
    scrollColumn_->setContentsMargins(0, sp.xs, sp.xs, sp.xxl);
    // Section content is inserted above this stretch, which takes the spare height and keeps a
    // short section at the top.
    scrollColumn_->addStretch(1);
    scroll_->setWidget(inner);
    // The scroll area starts in the card, which matches the initial value of narrow_; relayout
    // moves it out when the page is narrow.
    cardColumn->addWidget(scroll_, 1);
    connect(PullToRefresh::attach(scroll_), &PullToRefresh::pulled, this, [this] { refresh(); });

    ModulePageSetup setup;
    setup.title = shop.nom;
    setup.shop = shop;
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, page, this);
    auto* titles = new SocialHubBarTitle;
    titles->setObjectName(QStringLiteral("socialHubBarTitles"));
    auto* titleColumn = new QVBoxLayout(titles);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(0);
    auto* title = new ElidedLabel(shop.nom, titles);
    title->setObjectName(QStringLiteral("socialHubBarTitle"));
    Theme::setLook(title, "appBarTitleSmall");
    titleColumn->addWidget(title);
    barSubtitle_ = new QLabel(titles);
    barSubtitle_->setObjectName(QStringLiteral("socialHubBarSubtitle"));
    Theme::setText(barSubtitle_, Theme::tokens().type.caption, 500, Theme::Tone::onBrand);
    titleColumn->addWidget(barSubtitle_);
    frame_->setTitleWidget(titles);
    // The button is kept because relayout shows it in the narrow layout alone; in the wide one the
    // side panel does its work. The refresh action stays in both.
    menuButton_ = frame_->addBarAction(QStringLiteral("menu_open"), QStringLiteral("socialHubOpenMenu"),
                                       AppTranslations::tr(trKey("social_hub_open_menu")), [this] { openSectionSheet(); });
    frame_->addBarAction(QStringLiteral("refresh"), QStringLiteral("socialHubRefresh"), AppTranslations::tr(trKey("refresh")),
                         [this] { refresh(); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    connect(state_, &PresenceEnLignePageState::changed, this, [this] {
        // The status goes in before relayout makes the bar visible. relayout also comes before
        // rebuildContent because it sets narrow_, which is part of the signature. If relayout has
        // already rebuilt the content, the second call finds the same signature and returns.
        if (state_->status()) compact_->setStatus(*state_->status());
        relayout();
        rebuildContent();
    });
    connect(state_, &PresenceEnLignePageState::sectionChanged, this, [this] {
        nav_->setCurrent(state_->section());
        mobileBar_->setCurrent(state_->section());
        // Needed on a section change too: the frame texts and the narrow status bar depend on the
        // section.
        relayout();
        rebuildContent(true);
    });
    connect(state_, &PresenceEnLignePageState::failed, this, [this](const QString& titleKey, const QString& messageKey) {
        // The signal carries the title key first, while errorMessage takes the message before the
        // title.
        MakeForm::errorMessage(sources_.ui.toasts, AppTranslations::tr(messageKey), AppTranslations::tr(titleKey));
    });
    // The layout and the content wait for the page's first size.
    state_->start();
}

void PresenceEnLignePage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

// Starts the reload and returns at once. What it brings reaches the page through the state's
// signals, and a failure goes to the background log handler.
void PresenceEnLignePage::refresh() {
    runInBackground(state_->refreshAll(), logBackgroundFailure(QStringLiteral("social hub refresh")));
}

// Chooses the layout from the page's size, then sets the visibility of everything that depends on
// it. It can run as often as needed: widgets move on the first placement or when the width class
// changes, and the lines after that simply follow the state.
void PresenceEnLignePage::relayout() {
    if (size().isEmpty()) return;
    // The page's own size is measured, not the screen's, so shrinking a desktop window also brings
    // the narrow layout.
    const bool narrow = isMobile(ScreenMetrics{QSizeF(size()), 1.0});
    if (!placed_ || narrow != narrow_) {
        placed_ = true;
        // Must be read before narrow_ is overwritten. On a first placement that is wide it is
        // false, which is why the missing content is tested as well below.
        const bool headerChanges = narrow != narrow_;
        narrow_ = narrow;
        // Adding a widget to another layout takes it out of its former one and gives it a new
        // parent. One status bar and one scroll area thus serve both layouts and keep their
        // contents through the switch.
        if (narrow_) {
            narrowStatusHolder_->layout()->addWidget(compact_);
            pageColumn_->addWidget(scroll_, 1);
        } else {
            sideColumn_->insertWidget(0, compact_);
            static_cast<QVBoxLayout*>(mainCard_->layout())->addWidget(scroll_, 1);
        }
        // placed_ and narrow_ are already set here, as rebuildContent returns without the first
        // and reads the second for the padding and the header.
        if (headerChanges || !content_) rebuildContent(true);
    }
    // The page-wide spinner is for a first load, with no status yet; a later reload leaves the
    // page up. Of the three stretched items in the page column, exactly one shows: the spinner
    // while waiting, then the scroll area when narrow or the body when wide.
    const bool waiting = state_->loading() && !state_->status();
    const bool known = state_->status().has_value();
    fullSpinner_->setVisible(waiting);
    mobileBar_->setVisible(narrow_);
    // On a phone the status bar belongs to the overview; the wide side panel shows it in every
    // section once the status is known.
    narrowStatusHolder_->setVisible(narrow_ && known && state_->section() == SocialHubSection::overview);
    body_->setVisible(!narrow_ && !waiting);
    scroll_->setVisible(!waiting);
    compact_->setVisible(known);
    menuButton_->setVisible(narrow_);
    showFrameTexts();
}

void PresenceEnLignePage::showFrameTexts() {
    const SocialHubSection section = state_->section();
    // Narrow, the subtitle names the section. Wide, the card's heading does that, so the subtitle
    // holds the page's fixed title.
    barSubtitle_->setText(AppTranslations::tr(narrow_ ? SocialHubSections::labelKey(section) : trKey("social_presence_title")));
    cardIcon_->setPixmap(Icons::icon(SocialHubSections::icon(section), Theme::brand, 24).pixmap(24, 24));
    cardTitle_->setText(AppTranslations::tr(SocialHubSections::labelKey(section)));
}

// Sums up in one string what the section's widget depends on, so that rebuildContent can skip a
// change that would draw the same thing. A section that starts to use more of the state needs that
// data added here, or it will keep its old content.
QString PresenceEnLignePage::contentSignature() const {
    using S = SocialHubSection;
    const SocialHubSection section = state_->section();
    // A loaded, wide share section with unshared products a and b, published product c and no
    // promotion gives its name followed by |w||a,b|c. The empty part is the loading mark, whose
    // change alone is enough for a rebuild.
    QStringList parts{SocialHubSections::name(section), narrow_ ? QStringLiteral("n") : QStringLiteral("w"),
                      state_->sectionLoading() ? QStringLiteral("loading") : QString()};
    // A checklist item x adds x+ when done and x- when not, so ticking one redraws the overview.
    if (section == S::overview && state_->status()) {
        const SocialPresenceStatus& st = *state_->status();
        parts << QString::number(st.unsharedCount);
        for (const SocialChecklistItem& item : st.checklist) parts << item.id + (item.done ? QStringLiteral("+") : QStringLiteral("-"));
    }
    // Both sections work from these lists. Promotions, like products, count by id alone.
    if (section == S::share || section == S::calendar) {
        parts << socialHubProductIds(state_->unsharedProducts()) << socialHubProductIds(state_->publishedProducts());
        for (const SocialPromotion& p : state_->promotions()) parts << p.id;
    }
    if (section == S::analytics) {
        // Sorted so that the order in which the keys come cannot pass for a change.
        QStringList names = state_->productNames().keys();
        names.sort();
        parts << names;
    }
    return parts.join(QLatin1Char('|'));
}

// Replaces the section's widget, keeping the scroll position when the section stays the same.
// Force is for a change of section or of layout; without it an equal signature leaves the present
// widget, and whatever the user has typed in it, alone.
void PresenceEnLignePage::rebuildContent(bool force) {
    if (!placed_) return;
    const QString signature = contentSignature();
    if (!force && signature == signature_ && content_) return;
    signature_ = signature;
    const SocialHubSection section = state_->section();
    // A reload of the section shown keeps where the list was scrolled to, through its spinner.
    const bool sameSection = content_ && content_->property("section").toString() == SocialHubSections::name(section);
    // Another section starts at the top. For the same one the position is read off real content
    // only, since the spinner is short and its position would overwrite the kept one. Scrolled to
    // 900, a reload stores 900 when the spinner comes in and still has it when the content
    // returns.
    if (!sameSection) {
        keptScroll_ = 0;
        scroll_->verticalScrollBar()->setValue(0);
    } else if (!content_->property("waiting").toBool()) keptScroll_ = scroll_->verticalScrollBar()->value();
    if (content_) {
        // Deletion is deferred because the call may come from a button inside this very widget, as
        // with the overview's shareSection action. Hiding it at once frees its room in the column
        // meanwhile.
        content_->hide();
        content_->deleteLater();
    }
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("socialHubSectionContent"));
    auto* col = new QVBoxLayout(holder);
    // Only the narrow layout pads here, as the wide one already has the card's padding.
    col->setContentsMargins(narrow_ ? Theme::tokens().spacing.l : 0, narrow_ ? Theme::tokens().spacing.l : 0,
                            narrow_ ? Theme::tokens().spacing.l : 0, 0);
    col->setSpacing(Theme::tokens().spacing.l);
    // The next rebuild reads these two properties to learn which section it replaces and whether
    // that was a spinner.
    holder->setProperty("section", SocialHubSections::name(section));
    holder->setProperty("waiting", state_->sectionLoading());
    // The wide card has its own heading, and the overview goes without one on a phone.
    if (narrow_ && section != SocialHubSection::overview) col->addWidget(socialHubSectionHeader(section, holder));
    if (state_->sectionLoading()) col->addWidget(socialHubSpinner(holder));
    else col->addWidget(buildSection(section));
    scrollColumn_->insertWidget(0, holder);
    content_ = holder;
    // Back to the kept place once the new content is tall enough to hold it.
    disconnect(scrollRestore_);
    // The new widget is not laid out yet, and setting the value now would clamp it to the current
    // range. With 900 kept, a range growing to 400 is ignored; at 1200 the bar goes to 900 and the
    // connection ends, so later growth does not pull the user back. Content that stays shorter
    // leaves the connection waiting until the next rebuild drops it.
    if (!state_->sectionLoading() && keptScroll_ > 0) {
        QScrollBar* bar = scroll_->verticalScrollBar();
        const int value = keptScroll_;
        scrollRestore_ = connect(bar, &QScrollBar::rangeChanged, this, [this, bar, value](int, int max) {
            if (max < value) return;
            bar->setValue(value);
            disconnect(scrollRestore_);
        });
    }
}

// Returns a new widget without a parent for the caller to put in its layout, and never null: a
// section with nothing to show gets an empty widget.
QWidget* PresenceEnLignePage::buildSection(SocialHubSection section) {
    const Boutique& shop = state_->shop();
    // The reload callback leaves the page's hands, so it checks that the page still exists before
    // calling it.
    QPointer<PresenceEnLignePage> self(this);
    auto reload = [self] {
        if (self) self->refresh();
    };
    switch (section) {
    case SocialHubSection::overview:
        return new SocialHubOverview(*state_, [this](PresenceEnLignePageState::QuickAction a) { runQuickAction(a); });
    case SocialHubSection::share:
        return new SocialHubShareSection(sources_.ui, *state_, [this](const Produit& p) { openProduct(p); });
    case SocialHubSection::promotions: return new SocialPromotionsSection(sources_.coupons, shop);
    // The card's factory is optional; without it the section is blank.
    case SocialHubSection::meta: return sources_.ui.metaCard ? sources_.ui.metaCard(shop, reload) : new QWidget;
    case SocialHubSection::campaigns: return new SocialCampaignSection(sources_.campaigns, shop);
    case SocialHubSection::referral: return new SocialReferralSection(sources_.ui, shop);
    case SocialHubSection::calendar:
        // The lists are handed over at construction, so new ones reach the calendar through a
        // rebuild, triggered by their ids in the signature.
        return new SocialEditorialCalendarSection(sources_.ui, shop, state_->publishedProducts(), state_->unsharedProducts(),
                                                  state_->promotions());
    case SocialHubSection::analytics:
        if (!state_->showsAnalytics()) {
            auto* none = new QWidget;
            none->setObjectName(QStringLiteral("socialHubNoAnalytics"));
            return none;
        }
        return new SocialAnalyticsEnrichedCard(&sources_.ui.social.analytics(), shop.id, state_->productNames());
    }
    // Reached only by a value outside the cases above. With no default label, compilers can warn
    // when a new section is not handled.
    return new QWidget;
}

BottomSheet* PresenceEnLignePage::openSectionSheet() {
    QPointer<PresenceEnLignePage> self(this);
    // Reached from the section bar and from the menu button. The choice goes through the state
    // like one from the side panel, and is dropped if the page has gone.
    return showSocialHubSectionSheet(
        this,
        [self](SocialHubSection s) {
            if (self) self->state_->selectSection(s);
        },
        state_->section());
}

// Carries out the overview's actions. Sharing and exporting run in the background with failures
// logged; the others act at once through the navigator, the state or a dialog.
void PresenceEnLignePage::runQuickAction(PresenceEnLignePageState::QuickAction action) {
    using A = PresenceEnLignePageState::QuickAction;
    const Boutique& shop = state_->shop();
    switch (action) {
    case A::shareInstagram:
        runInBackground(state_->shareShop(QStringLiteral("instagram")), logBackgroundFailure(QStringLiteral("social hub share")));
        return;
    case A::copyLink:
        runInBackground(state_->shareShop(QStringLiteral("copy")), logBackgroundFailure(QStringLiteral("social hub copy")));
        return;
    case A::showQr:
        // Without an address there is nothing to encode, and this test comes before the status is
        // dereferenced for its shopUrl.
        if (!state_->hasAddress()) return;
        // The local shop is a reference, but the callback captures a copy of it to record the
        // sharing with.
        showSocialQrDialog(this, {shop.nom, AppTranslations::tr(trKey("social_show_shop_qr")), state_->status()->shopUrl},
                           sources_.ui.social.clipboard(), sources_.ui.social.saveDialog(), &sources_.ui.toasts,
                           [this, shop] { sources_.ui.social.share().recordQrShared(shop); });
        return;
    case A::publishProducts: navigator_.push(ModuleRoutes::storefrontPublish, ModuleArgs::forShop(shop)); return;
    case A::siteSettings: {
        // The settings page takes no callback by route: the hub reloads once it has closed.
        QObject* before = navigator_.topPage();
        navigator_.push(ModuleRoutes::siteWebSettings, ModuleArgs::forShop(shop));
        QObject* after = navigator_.topPage();
        // If the push left the same page on top, nothing is connected; otherwise that older page's
        // closing would trigger the reload. Having this page as context drops the connection if
        // the hub goes first.
        if (after && after != before) connect(after, &QObject::destroyed, this, [this] { refresh(); });
        return;
    }
    case A::shareSection: state_->selectSection(SocialHubSection::share); return;
    case A::exportCatalog:
        runInBackground(state_->exportCatalog(), logBackgroundFailure(QStringLiteral("social hub catalogue export")));
        return;
    }
}

void PresenceEnLignePage::openProduct(const Produit& product) {
    // Sharing a product is an optional hook; without it a tap does nothing.
    if (!sources_.ui.shareProduct) return;
    QPointer<PresenceEnLignePage> self(this);
    sources_.ui.shareProduct(this, state_->shop(), product, state_->publishedProducts(), [self] {
        if (self) self->refresh();
    });
}
