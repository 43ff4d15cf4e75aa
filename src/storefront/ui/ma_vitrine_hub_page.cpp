/*
 * Shows one shop's online storefront as a column of cards built from a state object, and builds
 * the column anew when that state reports a change. Taps run the other way: a card calls the
 * state, opens a sheet or pushes a route, and most of the callbacks it hands out lead back to the
 * state. The Meta status card is made once and carried from one build to the next. In the
 * constructor the state, the column and the refresh button must exist before the signals are
 * connected, and the first build comes before the state starts. Shares and confirmations can
 * outlast the page, so their coroutines hold guarded pointers.
 */
#include "storefront/ui/ma_vitrine_hub_page.h"

#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "meta/ui/facebook_carousel_composer_sheet.h"
#include "meta/ui/meta_api_setup_sheet.h"
#include "meta/ui/meta_api_status_card.h"
#include "session/mise_en_ligne_progress_service.h"
#include "shell/shell_routes.h"
#include "shell/shop_admin_routes.h"
#include "shell/ui/module_page_frame.h"
#include "social/social_presence_service.h"
#include "social/social_share_service.h"
#include "social/ui/social_qr_dialog.h"
#include "social/ui/social_services.h"
#include "storefront/ma_vitrine_hub_state.h"
#include "storefront/ui/ecommerce_create_product_sheet.h"
#include "storefront/ui/mise_en_ligne_wizard_args.h"
#include "storefront/ui/site_web_settings_sheet.h"
#include "ui/bottom_sheet.h"
#include "ui/heading_kit.h"
#include "ui/sheet_body.h"
#include "ui/sheet_choice_row.h"
#include "ui/theme_tokens.h"
#include "ui/checkout_ui_theme.h"
#include "social/ui/desktop_share_seams.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/primary_button.h"
#include "social/ui/qt_clipboard.h"
#include "platform/browser_launcher.h"
#include "platform/clipboard.h"
#include "ui/theme.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A card the whole of which is one tap.
class MaVitrineTapCard : public QWidget {
public:
    // An empty onTap is allowed: the card is then a plain frame that keeps the normal cursor and
    // ignores taps.
    MaVitrineTapCard(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
        // A QWidget subclass does not paint a style sheet background by itself; without this
        // attribute the card's look would lose its fill.
        setAttribute(Qt::WA_StyledBackground, true);
        if (onTap_) setCursor(Qt::PointingHandCursor);
    }

protected:
    // The tap counts on release and only inside the card, so a press dragged off it is cancelled.
    // The card is still used after onTap_ returns, which is why a callback must not delete it at
    // once. The base handler ignores the event, so it travels on to the parent: a trust row's tap
    // also reaches the surrounding card, whose callback is empty.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (onTap_ && rect().contains(e->position().toPoint())) onTap_();
        QWidget::mouseReleaseEvent(e);
    }

private:
    std::function<void()> onTap_;
};

// The status hero's diagonal green.
class MaVitrineGradientCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The gradient is stretched between two opposite corners of the current rect, so it is made at
    // each paint and follows a resize. Nothing is drawn outside the rounded shape, so the parent
    // shows through at the corners.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, Theme::brand);
        g.setColorAt(1, Theme::brandDark);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(rect(), 14, 14);
    }
};

QLabel* maVitrineText(const QString& text, int size, int weight, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    // QLabel guesses the format by default, and a shop name holding tags would then be rendered as
    // markup. Plain text shows it as typed.
    l->setTextFormat(Qt::PlainText);
    l->setFont(Theme::font(size, weight));
    Theme::setTextColor(l, color);
    return l;
}

// The name must be Latin-1, as it is converted that way into the object name. Leaving onTap out
// gives a passive frame, as the banner and the trust list use it.
QWidget* maVitrineCard(const char* name, QWidget* parent, std::function<void()> onTap = {}) {
    auto* card = new MaVitrineTapCard(std::move(onTap), parent);
    card->setObjectName(QString::fromLatin1(name));
    Theme::setLook(card, "card");
    return card;
}

QPushButton* maVitrineButton(const QString& text, const char* look, std::function<void()> onTap, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    Theme::setLook(b, look);
    b->setMinimumHeight(44);
    // The button is also the context of the connection, so the callback goes away with it. An
    // empty onTap makes a click do nothing.
    QObject::connect(b, &QPushButton::clicked, b, [onTap = std::move(onTap)] { if (onTap) onTap(); });
    return b;
}

// _HubCard: an icon on a pale square, the title (with a mark when done), the hint, the action.
QWidget* maVitrineHubCard(const char* name, const QString& icon, const QString& title, const QString& subtitle, const QString& action,
                          bool done, std::function<void()> onTap, QWidget* parent) {
    // The tap belongs to the card as a whole. Everything placed inside is a label, the action line
    // included, so there is no second click target to keep in step with it.
    QWidget* card = maVitrineCard(name, parent, std::move(onTap));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto* square = new QLabel(card);
    // The fixed 44-pixel square around a 24-pixel icon leaves 10 pixels on each side, and keeps
    // the titles of stacked cards aligned.
    square->setFixedSize(44, 44);
    square->setAlignment(Qt::AlignCenter);
    square->setPixmap(Icons::icon(icon, Theme::brand, 24).pixmap(24, 24));
    Theme::setLook(square, "brandSquare");
    row->addWidget(square, 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    // The title takes all the spare width, which pushes the mark to the right edge when there is
    // one.
    head->addWidget(maVitrineText(title, 15, 700, Theme::darkText, card), 1);
    if (done) head->addWidget(Icons::label(QStringLiteral("check_circle"), Theme::brand, 18, card), 0, Qt::AlignTop);
    col->addLayout(head);
    col->addWidget(maVitrineText(subtitle, 13, 500, Theme::slate, card));
    col->addWidget(maVitrineText(action, 13, 600, Theme::brand, card));
    row->addLayout(col, 1);
    row->addWidget(Icons::label(QStringLiteral("chevron_right"), Theme::slate, 20, card), 0, Qt::AlignVCenter);
    return card;
}

// A host that is already gone counts as a refusal, so nothing is taken offline without an answer.
// The pointer is taken by value and so lives in the coroutine's frame.
QCoro::Task<bool> maVitrineConfirmOffline(QPointer<QWidget> host) {
    if (!host) co_return false;
    QCoro::Task<bool> asking = CheckoutUiTheme::confirmDialog(host, T("ma_vitrine_unpublish_confirm_title"), T("ma_vitrine_unpublish_confirm_body"),
                                                              T("ma_vitrine_unpublish_title"), T("cancel"));
    co_return co_await asking;
}

// The hub told once a share ends. A coroutine, not a capturing lambda: the share outlives this
// call (a sheet waits for its "Fermer"), and a lambda's captures stay in the lambda, gone by then,
// where a parameter is kept in the coroutine's own frame.
QCoro::Task<void> maVitrineAfterShare(QCoro::Task<void> sharing, QPointer<MaVitrineHubState> state) {
    // The page, and the state with it, may be destroyed during the wait, so the pointer is tested
    // afterwards. A share that throws leaves here before the signal is sent, and the exception
    // goes on to the caller's failure handler.
    co_await sharing;
    if (state) emit state->changed();
}

// The question is passed in as a function, so the state asks it at the moment it chooses. The yes
// or no that comes back is dropped here.
QCoro::Task<void> maVitrineUnpublishRun(QPointer<MaVitrineHubState> state, std::function<QCoro::Task<bool>()> confirm) {
    if (!state) co_return;
    QCoro::Task<bool> running = state->confirmUnpublish(std::move(confirm));
    co_await running;
}

}  // namespace

// social, miseEnLigne and shopSettings are dereferenced right away and must not be null, while
// meta and clipboard may be. The navigator is used long after construction and must outlive the
// page. Only sources_ may be read from here on, since the parameter has been moved from.
MaVitrineHubPage::MaVitrineHubPage(StorefrontUiSources sources, Boutique shop, bool showSuccess, Navigator& nav, QWidget* parent,
                                   std::function<void()> onUpdated)
    : QWidget(parent), sources_(std::move(sources)), nav_(nav) {
    setObjectName(QStringLiteral("MaVitrineHubPage"));
    // The state is a child of the page and dies with it. Callbacks that can run later therefore
    // hold a QPointer to it.
    state_ = new MaVitrineHubState(MaVitrineHubState::Sources{sources_.social->presence(), *sources_.miseEnLigne, *sources_.shopSettings,
                                                              sources_.session, sources_.files},
                                   shop, std::move(onUpdated), showSuccess, {}, this);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("maVitrineScroll"));
    // The holder follows the width of the viewport, which lets the labels wrap instead of making
    // the page scroll sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget;
    Theme::setLook(holder, "page");
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(16, 16, 16, 24);
    content_ = new QWidget(holder);
    content_->setMaximumWidth(760);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(14);
    // Readable on a desktop: the column stops at a phone-like width, centred.
    centre->addStretch(1);
    // The 1:100:1 stretches give the column nearly all the width until it meets its 760 cap, then
    // the sides share the rest. A viewport of 1160 leaves 1128 inside the margins: 760 for the
    // column and 184 on each side. At 600, 568 remain and the column gets about 557.
    centre->addWidget(content_, 100);
    centre->addStretch(1);
    scroll->setWidget(holder);

    ModulePageSetup setup;
    setup.title = T("ma_vitrine_hub_title");
    setup.shop = shop;
    setup.bottomBar = false;
    frame_ = new ModulePageFrame(nav, setup, scroll, this);
    frame_->setProperty("route", ModuleRoutes::maVitrine);
    // The button is kept in refresh_ because the loading signal switches it on and off. A reload
    // that fails is logged under the name given here.
    refresh_ = frame_->addBarAction(QStringLiteral("refresh"), QStringLiteral("maVitrineRefresh"), T("ma_vitrine_refresh"),
                                    [this] { runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("storefront hub reload"))); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);

    if (sources_.meta) {
        // Made once and parented to content_, so it keeps its own contents while the cards around
        // it are replaced. Without Meta services metaCard_ stays null, and each use of it is
        // tested for that.
        metaCard_ = new MetaApiStatusCard(*sources_.meta, shop, [this] { state_->relayUpdated(); }, true, content_);
        metaCard_->setObjectName(QStringLiteral("maVitrineMetaCard"));
    }
    // The connections are made before start(), so that no signal sent from there is missed.
    connect(state_, &MaVitrineHubState::changed, this, &MaVitrineHubPage::rebuild);
    // The reload's spinner: the refresh button waits while it runs.
    connect(state_, &MaVitrineHubState::loadingChanged, this, [this](bool loading) { refresh_->setEnabled(!loading); });
    connect(state_, &MaVitrineHubState::busyChanged, this, [](bool busy) { MakeForm::waitWidget(busy); });
    connect(state_, &MaVitrineHubState::toast, this, [this](bool ok, const QString& message, const QString& title) {
        (ok ? MakeForm::successMessage : MakeForm::errorMessage)(sources_.toasts, message, title);
    });
    // The first build uses what the state knows already, so the page is not blank while start()
    // does its work.
    rebuild();
    state_->start();
    QPointer<MaVitrineHubPage> self(this);
    // Queued, so the greeting shows after the constructor has returned and the event loop runs
    // again. greeting() gives translation keys with the title first, whereas the toast call takes
    // the text first.
    QMetaObject::invokeMethod(this, [self] {
        if (!self || !self->state_->takeGreeting()) return;
        const auto [title, text] = self->state_->greeting();
        MakeForm::successMessage(self->sources_.toasts, AppTranslations::tr(text), AppTranslations::tr(title));
    }, Qt::QueuedConnection);
}

// Adds nothing to the base: the column's stretches and width cap already adapt the page to a new
// size.
void MaVitrineHubPage::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

// Empties the column and refills it from top to bottom with what the current state calls for. No
// card is updated in place, so anything that must survive a change, such as whether the advanced
// part is open, has to be kept in the state and not in a widget.
void MaVitrineHubPage::rebuild() {
    // Taken out before the sweep so that the card leaves the layout without being deleted. It
    // stays a child of content_ meanwhile.
    if (metaCard_) column_->removeWidget(metaCard_);
    // takeAt hands over the layout item, so it is deleted here. The closing stretch is an item
    // without a widget, hence the null test.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget(); w && w != metaCard_) {
            // A tap of the old card may still be running: it goes once the tap returns.
            w->hide();
            // Deletion waits for the event loop; the hide before it keeps the old card from
            // showing through the new ones until then.
            w->deleteLater();
        }
        delete item;
    }
    const MaVitrineHubState& s = *state_;
    // Without the right to view, the refusal text is all that is built. The Meta card is out of
    // the layout by now but still a visible child, so it has to be hidden by hand or it would stay
    // at its old place.
    if (!s.mayView()) {
        column_->addWidget(maVitrineText(T("access_denied"), 15, 600, Theme::slate, content_));
        if (metaCard_) metaCard_->hide();
        return;
    }
    column_->addWidget(buildHero(content_));
    column_->addWidget(buildTrust(content_));
    // The banner and the republish card exclude each other, and the banner goes first when both
    // could apply.
    if (s.banner() != MaVitrineHubState::Banner::none) {
        QWidget* banner = maVitrineCard("maVitrineBanner", content_);
        Theme::setLook(banner, "warningFramed");
        auto* row = new QHBoxLayout(banner);
        row->setContentsMargins(14, 10, 10, 10);
        // Two texts cover all banners: one for a shop without products, and the setup text for any
        // other kind.
        const bool noProducts = s.banner() == MaVitrineHubState::Banner::noProducts;
        row->addWidget(maVitrineText(T(noProducts ? "ma_vitrine_banner_no_products" : "ma_vitrine_banner_setup"), 14, 600, Theme::darkText, banner), 1);
        // The action is chosen from the state at the moment of the tap, not from the banner shown.
        // A shop that is not online resumes the wizard. An online one opens the creation sheet if
        // the user may create products, and otherwise the publishing page.
        row->addWidget(maVitrineButton(T(s.bannerActionKey()), "textButton", [this] {
            if (!state_->online()) openWizard(true);
            else if (state_->mayCreateProducts()) createArticle();
            else openPublishing();
        }, banner));
        column_->addWidget(banner);
    } else if (s.showsRepublishCard()) {
        QWidget* cta = maVitrineCard("maVitrineRepublishCta", content_);
        auto* col = new QVBoxLayout(cta);
        col->setContentsMargins(16, 16, 16, 12);
        col->setSpacing(8);
        col->addWidget(maVitrineText(T("ma_vitrine_banner_offline"), 16, 700, Theme::darkText, cta));
        col->addWidget(maVitrineText(T("ma_vitrine_republish_hint"), 13, 500, Theme::slate, cta));
        PrimaryButton* go = PrimaryButton::make(T("ma_vitrine_republish_action"), [this] { republish(); }, true);
        go->setMinimumHeight(48);
        Icons::setLeadingIcon(go, QStringLiteral("language"), Qt::white, 20);
        col->addWidget(go);
        // No section is named here, so the settings open without a particular one being asked for.
        col->addWidget(maVitrineButton(T("ma_vitrine_republish_adjust"), "textButton", [this] { openSettings(std::nullopt); }, cta));
        column_->addWidget(cta);
    }
    if (s.mayCreateProducts())
        column_->addWidget(maVitrineHubCard("maVitrineCreateCard", QStringLiteral("add_business"), T("ma_vitrine_create_article"),
                                            T("ma_vitrine_create_article_hint"), T("ma_vitrine_create_article"), false,
                                            [this] { createArticle(); }, content_));
    // Present for everybody who may view the page, even when the count is zero: it is the way from
    // the cards to the publishing page.
    column_->addWidget(maVitrineHubCard("maVitrineProductsCard", QStringLiteral("inventory_2"),
                                        CountText::tr(QStringLiteral("ma_vitrine_products_online"), s.publishedCount()),
                                        T("ma_vitrine_products_online_hint"), T("ma_vitrine_manage_products"), false,
                                        [this] { openPublishing(); }, content_));
    // Without an address there is no link to spread, so this card and the quick share block below
    // depend on the same test.
    if (s.hasAddress())
        column_->addWidget(maVitrineHubCard("maVitrineSocialCard", QStringLiteral("share"), T("ma_vitrine_social_card_title"),
                                        T(s.shopShared() ? "ma_vitrine_social_done" : "ma_vitrine_social_todo"), T("ma_vitrine_configure_social"),
                                        s.shopShared(), [this] { openSocialSheet(); }, content_));
    if (metaCard_) {
        column_->addWidget(metaCard_);
        // Undoes the hide of an earlier build in which access was refused.
        metaCard_->show();
    }
    if (s.hasAddress()) column_->addWidget(buildQuickShare(content_));
    if (s.showsUnpublish())
        column_->addWidget(maVitrineHubCard("maVitrineUnpublishCard", QStringLiteral("visibility_off"), T("ma_vitrine_unpublish_title"),
                                            T("ma_vitrine_unpublish_hint"), T("ma_vitrine_unpublish_title"), false, [this] { unpublish(); },
                                            content_));
    column_->addWidget(buildAdvanced(content_));
    // Takes up the height left over, so that a short column stays at the top instead of spreading
    // its cards apart.
    column_->addStretch(1);
}

// The texts and the choice of buttons are fixed when the hero is built, while the taps read state_
// again. An address that changed in between is thus copied or opened in its current form.
QWidget* MaVitrineHubPage::buildHero(QWidget* parent) {
    const MaVitrineHubState& s = *state_;
    auto* hero = new MaVitrineGradientCard(parent);
    hero->setObjectName(QStringLiteral("maVitrineStatusHero"));
    auto* col = new QVBoxLayout(hero);
    col->setContentsMargins(20, 18, 20, 18);
    col->setSpacing(8);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    const bool online = s.online();
    const bool canRepublish = s.canQuickRepublish();
    line->addWidget(Icons::label(online ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"), Qt::white, 22, hero));
    auto* status = maVitrineText(T(s.statusKey()), 15, 700, Qt::white, hero);
    status->setObjectName(QStringLiteral("maVitrineStatusText"));
    line->addWidget(status, 1);
    col->addLayout(line);
    col->addWidget(maVitrineText(s.shop().nom, 20, 800, Qt::white, hero));
    // The address line depends on the address alone, so it also shows for a shop that has one but
    // is not online.
    if (!s.shopUrl().isEmpty()) {
        auto* url = new MaVitrineTapCard([this] {
            // A clipboard given in the sources takes precedence; otherwise the one of the social
            // services is used.
            platform::Clipboard& clipboard = sources_.clipboard ? *sources_.clipboard : sources_.social->clipboard();
            clipboard.setText(state_->shopUrl());
            MakeForm::successMessage(sources_.toasts, T("public_website_url_copied"), T("success"));
        }, hero);
        url->setObjectName(QStringLiteral("maVitrineUrl"));
        auto* ul = new QVBoxLayout(url);
        ul->setContentsMargins(0, 0, 0, 0);
        QLabel* address = maVitrineText(s.shopUrl(), 14, 600, Qt::white, url);
        // font() gives a read-only reference, so the underline is set on a copy that is then
        // handed back.
        QFont f = address->font();
        f.setUnderline(true);
        address->setFont(f);
        address->setWordWrap(true);
        ul->addWidget(address);
        col->addWidget(url);
    }
    // One of three endings follows. Online without an address gives the notice. Online with an
    // address gives the see and share buttons, both active. Offline gives the republish button if
    // a quick republish is possible and the user may manage the shop; otherwise the see and share
    // buttons appear greyed out.
    if (online && !s.hasAddress()) {
        // Published, yet no customer can reach it: who can change that, and nothing to open or share.
        QLabel* notice = maVitrineText(T("ma_vitrine_no_address_notice"), 13, 600, Qt::white, hero);
        notice->setObjectName(QStringLiteral("maVitrineNoAddressNotice"));
        notice->setWordWrap(true);
        col->addWidget(notice);
    } else if (online || !(canRepublish && s.mayManage())) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        QPushButton* see = maVitrineButton(T("ma_vitrine_see_shop"), "clear", [this] {
            // An address without a scheme can still be a valid relative URL: "boutique/abc" passes
            // isValid() but has an empty scheme. Nothing is opened then, since the browser would
            // have no site to go to.
            const QUrl u(state_->shopUrl(), QUrl::StrictMode);
            if (!u.isValid() || u.scheme().isEmpty()) return;
            // With Meta services at hand their browser is used, and the desktop's own handler
            // otherwise.
            if (sources_.meta) sources_.meta->browser.open(u);
            else QDesktopServices::openUrl(u);
        }, hero);
        see->setObjectName(QStringLiteral("maVitrineSee"));
        // The text colour is set by hand, so the disabled look must be too: white at 55 percent
        // while the shop is offline.
        Theme::setTextColor(see, online ? QColor(Qt::white) : Theme::alpha(Qt::white, 0.55));
        // 5 has no case of its own in share() and lands in the default, the plain shop link.
        QPushButton* shareBtn = maVitrineButton(T("ma_vitrine_share"), "outlined", [this] { share(5); }, hero);
        shareBtn->setObjectName(QStringLiteral("maVitrineShare"));
        see->setEnabled(online && s.hasAddress());
        shareBtn->setEnabled(online && s.hasAddress());
        row->addWidget(see, 1);
        row->addWidget(shareBtn, 1);
        col->addLayout(row);
    } else {
        QPushButton* go = maVitrineButton(T("ma_vitrine_republish_action"), "outlined", [this] { republish(); }, hero);
        go->setObjectName(QStringLiteral("maVitrineHeroRepublish"));
        Icons::setLeadingIcon(go, QStringLiteral("language"), Theme::brand, 20);
        col->addWidget(go);
    }
    return hero;
}

// Lists the trust items as the state judges them. Each row is a tap card of its own inside a
// passive one, and leads to the place where that item can be settled.
QWidget* MaVitrineHubPage::buildTrust(QWidget* parent) {
    QWidget* card = maVitrineCard("maVitrineTrustChecklist", parent);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(16, 14, 16, 10);
    col->setSpacing(6);
    col->addWidget(maVitrineText(T("ma_vitrine_trust_title"), 16, 700, Theme::darkText, card));
    col->addWidget(maVitrineText(T("ma_vitrine_trust_hint"), 13, 500, Theme::slate, card));
    for (const MaVitrineTrust::Item& item : state_->trust()) {
        // Copied out because item refers to an element of the loop, which is gone by the time the
        // row is tapped.
        const auto row = item.row;
        auto* r = new MaVitrineTapCard([this, row] {
            using R = MaVitrineTrust::Row;
            // The legal and domain rows open the settings at their own section. Any other row goes
            // to the publishing page, so a new kind of row lands there unless it gets a branch
            // here.
            if (row == R::legal) openSettings(int(SiteWebSettingsSectionId::legalCgv));
            else if (row == R::domain) openSettings(int(SiteWebSettingsSectionId::domain));
            else openPublishing();
        }, card);
        r->setObjectName(QStringLiteral("maVitrineTrustRow_") + item.labelKey);
        r->setProperty("done", item.done);
        auto* h = new QHBoxLayout(r);
        h->setContentsMargins(0, 6, 0, 6);
        h->setSpacing(10);
        h->addWidget(Icons::label(item.done ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                                  item.done ? Theme::brand : Theme::greyLight, 22, r));
        h->addWidget(maVitrineText(T(item.labelKey), 14, 500, Theme::darkText, r), 1);
        col->addWidget(r);
    }
    return card;
}

// The position of a chip in the list is the number given to share(): 0 is WhatsApp, 3 is QR, 4 is
// FB. Reordering or inserting chips without changing the switch there would send taps to the wrong
// channel.
QWidget* MaVitrineHubPage::buildQuickShare(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("maVitrineQuickShare"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(maVitrineText(T("ma_vitrine_quick_share"), 16, 700, Theme::darkText, box));
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    const std::vector<std::pair<QString, QString>> chips = {{QStringLiteral("WhatsApp"), QStringLiteral("chat")},
                                                            {QStringLiteral("SMS"), QStringLiteral("sms")},
                                                            {QStringLiteral("Instagram"), QStringLiteral("photo_camera")},
                                                            {QStringLiteral("QR"), QStringLiteral("qr_code")},
                                                            {QStringLiteral("FB"), QStringLiteral("campaign")}};
    for (int i = 0; i < int(chips.size()); ++i) {
        auto* chip = new MaVitrineTapCard([this, i] { share(i); }, box);
        chip->setObjectName(QStringLiteral("maVitrineChip_") + chips[size_t(i)].first);
        Theme::setLook(chip, "card");
        auto* c = new QVBoxLayout(chip);
        c->setContentsMargins(8, 10, 8, 10);
        c->setSpacing(4);
        c->addWidget(Icons::label(chips[size_t(i)].second, Theme::brand, 22, chip), 0, Qt::AlignHCenter);
        auto* label = maVitrineText(chips[size_t(i)].first, 13, 600, Theme::darkText, chip);
        label->setAlignment(Qt::AlignHCenter);
        c->addWidget(label);
        // Three to a row: index 2 ends row 0, and index 4 goes to row 1, column 1.
        grid->addWidget(chip, i / 3, i % 3);
    }
    // Equal stretches keep the three columns the same width whatever the length of their labels.
    for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
    col->addLayout(grid);
    return box;
}

// The header's tap flips a flag in the state, and the tiles exist only while that flag is set. The
// flag cannot live in this box, which is thrown away at the next rebuild.
QWidget* MaVitrineHubPage::buildAdvanced(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("maVitrineAdvanced"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto* header = new MaVitrineTapCard([this] { state_->toggleAdvanced(); }, box);
    header->setObjectName(QStringLiteral("maVitrineAdvancedHeader"));
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(4, 8, 4, 8);
    auto* texts = new QVBoxLayout;
    texts->addWidget(maVitrineText(T("ma_vitrine_advanced_title"), 16, 700, Theme::darkText, header));
    texts->addWidget(maVitrineText(T("ma_vitrine_advanced_subtitle"), 13, 500, Theme::slate, header));
    h->addLayout(texts, 1);
    h->addWidget(Icons::label(state_->advancedOpen() ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), Theme::slate, 24, header));
    col->addWidget(header);
    if (!state_->advancedOpen()) return box;
    // Appends straight to the column, so the order of the calls below is the order on screen. An
    // empty hint leaves its line out rather than keeping a blank one.
    const auto tile = [this, box, col](const QString& icon, const QString& title, const QString& hint, std::function<void()> onTap) {
        auto* t = new MaVitrineTapCard(std::move(onTap), box);
        t->setObjectName(QStringLiteral("maVitrineTile"));
        auto* r = new QHBoxLayout(t);
        r->setContentsMargins(8, 8, 8, 8);
        r->setSpacing(12);
        r->addWidget(Icons::label(icon, Theme::brand, 22, t), 0, Qt::AlignTop);
        auto* tc = new QVBoxLayout;
        tc->setSpacing(2);
        tc->addWidget(maVitrineText(title, 14, 600, Theme::darkText, t));
        if (!hint.isEmpty()) tc->addWidget(maVitrineText(hint, 12, 500, Theme::slate, t));
        r->addLayout(tc, 1);
        r->addWidget(Icons::label(QStringLiteral("chevron_right"), Theme::slate, 20, t));
        col->addWidget(t);
    };
    const auto group = [box, col](const QString& title, const QString& subtitle) {
        auto* g = maVitrineText(title, 15, 700, Theme::darkText, box);
        g->setContentsMargins(4, 12, 4, 0);
        col->addWidget(g);
        if (!subtitle.isEmpty()) {
            QLabel* sub = maVitrineText(subtitle, 12, 500, Theme::slate, box);
            sub->setContentsMargins(4, 0, 4, 0);
            col->addWidget(sub);
        }
    };
    group(T("public_website_settings"), T("config_tile_site_web_subtitle"));
    for (const MaVitrineHubState::SectionTile& s : MaVitrineHubState::sectionTiles()) {
        // Held as a plain number because openSettings takes one. The copy is what the tap uses
        // later, when the loop variable no longer exists.
        const int id = int(s.section);
        tile(SiteWebSettingsSections::iconName(s.section), T(s.titleKey), s.hintKey.isEmpty() ? QString() : T(s.hintKey),
             [this, id] { openSettings(id); });
    }
    group(T("ma_vitrine_advanced_more_title"), QString());
    tile(QStringLiteral("file_upload"), T("storefront_publish_products"), T("config_tile_publish_subtitle"), [this] { openPublishing(); });
    // The setup sheet needs the Meta services, so the tile is left out when there are none.
    if (sources_.meta)
        tile(QStringLiteral("share"), T("social_hub_menu_meta"), T("config_tile_meta_subtitle"), [this] {
            showMetaApiSetupSheet(this, *sources_.meta, state_->shop(), [this] { state_->relayUpdated(); });
        });
    tile(QStringLiteral("campaign"), T("social_presence_menu"), T("config_tile_social_subtitle"),
         [this] { nav_.push(ModuleRoutes::socialPresence, ModuleArgs::forShop(state_->shop())); });
    tile(QStringLiteral("apartment"), T("public_enterprise_website_settings"), T("config_tile_entreprise_subtitle"),
         [this] { nav_.push(ModuleRoutes::entrepriseSiteWeb, ModuleArgs::forShop(state_->shop())); });
    if (state_->mayManage())
        tile(QStringLiteral("replay"), T("ma_vitrine_restart_wizard"), T("ma_vitrine_restart_wizard_hint"), [this] {
            // The state's restart runs before the wizard is created, and false then opens it
            // without asking to resume.
            state_->restartWizard();
            openWizard(false);
        });
    return box;
}

// The number is cast to the section type unchecked, so it must come from a real section value. The
// test is for presence and not for zero, so a section numbered 0 is still passed on. The callback
// guards the state, in case it runs after this page is gone.
void MaVitrineHubPage::openSettings(std::optional<int> section) {
    QPointer<MaVitrineHubState> state(state_);
    showSiteWebSettingsSheet(nav_, state_->shop(), [state] { if (state) state->relayUpdated(); },
                             section ? std::optional<SiteWebSettingsSectionId>(SiteWebSettingsSectionId(*section)) : std::nullopt);
}

void MaVitrineHubPage::openPublishing() { nav_.push(ModuleRoutes::storefrontPublish, ModuleArgs::forShop(state_->shop())); }

// After the push, the page on top is taken to be the wizard, and its destruction triggers the
// reload. The comparison with this covers a push that put nothing on top: the hub would otherwise
// wait for its own end. As the hub is the context of the connection, nothing is called if it goes
// first.
void MaVitrineHubPage::openWizard(bool resume) {
    QPointer<MaVitrineHubState> state(state_);
    nav_.pushPage(MiseEnLigneWizardArgs{state_->shop(), resume, [state] { if (state) state->relayUpdated(); }});
    // The hub reloads once the wizard leaves, closed or replaced by a new hub.
    if (QObject* top = nav_.topPage(); top && top != this)
        connect(top, &QObject::destroyed, this, [this] { runInBackground(state_->load(), logBackgroundFailure(QStringLiteral("storefront hub reload"))); });
}

// The returned sheet is not used, so a refusal, which returns none, needs no handling here.
void MaVitrineHubPage::createArticle() {
    QPointer<MaVitrineHubState> state(state_);
    EcommerceCreateProductSheet::show(sources_, state_->shop(), this, [state] { if (state) state->relayUpdated(); });
}

// Runs the share numbered which: 0 to 4 are the quick share chips in their order, 6 is the bio
// link of the social sheet, and 5 or an unknown number shares the plain link.
void MaVitrineHubPage::share(int which) {
    SocialShareService& shares = sources_.social->share();
    // A copy, since the QR callback runs after this call has returned and must record the shop
    // that was shown.
    const Boutique shop = state_->shop();
    QPointer<MaVitrineHubState> state(state_);
    // This lambda is no coroutine. It copies the state pointer into the frame of
    // maVitrineAfterShare and returns, so it may vanish when share() ends while the share goes on.
    const auto after = [state](QCoro::Task<void> t) { return maVitrineAfterShare(std::move(t), state); };
    switch (which) {
    case 0: runInBackground(after(shares.shareShopViaWhatsApp(shop)), logBackgroundFailure(QStringLiteral("hub share"))); return;
    case 1: runInBackground(after(shares.shareShopViaSms(shop)), logBackgroundFailure(QStringLiteral("hub share"))); return;
    case 2: runInBackground(after(shares.copyInstagramCaption(shop)), logBackgroundFailure(QStringLiteral("hub share"))); return;
    case 3: {
        // A code for an empty address would lead nowhere, so no dialog opens.
        const QString url = sources_.social->presence().shopUrl(shop);
        if (url.isEmpty()) return;
        // Counted once the code is copied or saved, not for opening the dialog.
        showSocialQrDialog(this, {shop.nom, T("ma_vitrine_share_qr"), url}, sources_.social->clipboard(), sources_.social->saveDialog(),
                           &sources_.toasts, [&shares, shop, state] {
                               // The share is recorded even if the page has closed meanwhile; only
                               // the redraw depends on the state being alive. The service is held
                               // by reference and must outlive the dialog.
                               shares.recordQrShared(shop);
                               if (state) emit state->changed();
                           });
        return;
    }
    case 4:
        if (sources_.meta) showFacebookCarouselComposerSheet(this, *sources_.meta, shop, std::nullopt, {}, {});
        return;
    case 6: runInBackground(after(shares.copyBioLink(shop)), logBackgroundFailure(QStringLiteral("hub share"))); return;
    default: runInBackground(after(shares.shareShopLink(shop)), logBackgroundFailure(QStringLiteral("hub share"))); return;
    }
}

// Offers the share channels as a list of choices that end in the same share() numbers as the
// chips, with the Meta setup added when its services are there.
void MaVitrineHubPage::openSocialSheet() {
    const Theme::Tokens& t = Theme::tokens();
    auto* sheet = new BottomSheet(this, 0.9, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("maVitrineSocialSheet"));
    sheet->setPanelColor(t.colors.surface);
    auto* body = new SheetBody(sheet->panel());
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(t.spacing.x4, 0, t.spacing.x4, t.spacing.x6);
    col->setSpacing(t.spacing.base);
    col->addWidget(HeadingKit::sheetHandle(body));
    auto* title = maVitrineText(T("ma_vitrine_configure_social"), t.type.title, 700, Theme::darkText, body);
    title->setObjectName(QStringLiteral("maVitrineSocialSheetTitle"));
    col->addWidget(title);
    QPointer<BottomSheet> s(sheet);
    const auto entry = [&](const char* name, const char* icon, const QString& text, const QString& subtitle, std::function<void()> run) {
        // The row's callback holds its own copies of s and run, because it is called after this
        // method has returned. The outer lambda may capture by reference, as it is used only while
        // the sheet is being filled.
        col->addWidget(sheetChoiceRow(QString::fromLatin1(name), QString::fromLatin1(icon), text, subtitle, [s, run] {
            // The sheet closes first, so that whatever run opens is not stacked on top of it.
            if (s) s->close();
            run();
        }, body));
    };
    entry("socialSheetWhatsapp", "chat", T("ma_vitrine_share_whatsapp"), QString(), [this] { share(0); });
    entry("socialSheetSms", "sms", T("ma_vitrine_share_sms"), QString(), [this] { share(1); });
    entry("socialSheetInstagram", "photo_camera", T("ma_vitrine_share_instagram"), QString(), [this] { share(2); });
    entry("socialSheetBio", "content_copy", T("ma_vitrine_copy_bio"), QString(), [this] { share(6); });
    if (sources_.meta)
        entry("socialSheetMeta", "facebook", T("social_hub_menu_meta"), T("meta_setup_subtitle"),
              [this] { showMetaApiSetupSheet(this, *sources_.meta, state_->shop(), [this] { state_->relayUpdated(); }); });
    sheet->panelLayout()->addWidget(body);
    sheet->open();
}

// Starts the quick republish in the background. The state does the work and reports how it ended;
// the one outcome handled here is the request to go through the wizard, which then opens in resume
// mode.
void MaVitrineHubPage::republish() {
    QPointer<MaVitrineHubPage> self(this);
    // The page is passed as a parameter and not captured: the lambda object dies with this
    // statement, while a parameter lives on in the coroutine's frame.
    runInBackground([](QPointer<MaVitrineHubPage> page) -> QCoro::Task<void> {
        if (!page) co_return;
        QCoro::Task<MaVitrineHubState::Republish> asking = page->state_->quickRepublish();
        const MaVitrineHubState::Republish r = co_await asking;
        // The page may have been closed during the wait, so it is tested again before the wizard
        // is pushed.
        if (page && r == MaVitrineHubState::Republish::openWizard) page->openWizard(true);
    }(self), logBackgroundFailure(QStringLiteral("storefront republish")));
}

// The dialog hangs on a guarded pointer to this page. If the page is gone when the state asks, the
// answer is no and the shop is not confirmed for going offline.
void MaVitrineHubPage::unpublish() {
    QPointer<QWidget> host(this);
    runInBackground(maVitrineUnpublishRun(state_, [host] { return maVitrineConfirmOffline(host); }),
                    logBackgroundFailure(QStringLiteral("storefront unpublish")));
}
