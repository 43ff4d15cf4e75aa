/*
 * Builds a product's share panel and sets it in a bottom sheet. The panel reads its state once to
 * lay out the summary and the rows, then each tapped row calls back into that state, which answers
 * by signals that become toasts or a request to close. The free function supplies the callbacks
 * the state needs from the screen, the wait overlay and the carousel composer, and ties the two
 * lifetimes together: the panel's request closes the sheet, and the closed sheet closes the state.
 */
#include "meta/ui/social_product_share_sheet.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "meta/meta_services.h"
#include "meta/ui/facebook_carousel_composer_sheet.h"
#include "social/social_pdf_services.h"
#include "social/social_share_service.h"
#include "ui/bottom_sheet.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/sheet_choice_row.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"
#include "ui/wait_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

// The product's summary on a tint of the shop's colour.
class ShareSummaryBox : public QWidget {
public:
    ShareSummaryBox(QColor fill, QWidget* parent) : QWidget(parent), fill_(std::move(fill)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill_);
        const int r = Theme::tokens().radii.large;
        p.drawRoundedRect(QRectF(rect()), r, r);
    }

private:
    QColor fill_;
};

// The state is created before the body runs, because the summary and the choice of rows are read
// from it. It is a child of the panel and is deleted with it.
SocialProductShareSheet::SocialProductShareSheet(ProductSharePanelState::Services services, ProductSharePanelState::Args args,
                                                 ToastCenter& toasts, QWidget* parent)
    : SheetBody(parent), state_(new ProductSharePanelState(std::move(services), std::move(args), this)) {
    setObjectName(QStringLiteral("socialProductShareSheet"));
    const Theme::Tokens& t = Theme::tokens();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(t.spacing.x4, 0, t.spacing.x4, t.spacing.x6);
    col->setSpacing(t.spacing.base);
    col->addWidget(HeadingKit::sheetHandle(this));
    auto* title = new QLabel(T("social_share_product_title"), this);
    title->setObjectName(QStringLiteral("socialShareProductTitle"));
    title->setWordWrap(true);
    Theme::setText(title, t.type.title, 700, Theme::Tone::ink);
    col->addWidget(title);

    const QColor accent = state_->accent();
    // The accent at 8 % opacity makes the tint; the price below uses the same accent at full
    // strength.
    auto* summary = new ShareSummaryBox(Theme::alpha(accent, 0.08), this);
    summary->setObjectName(QStringLiteral("socialShareProductSummary"));
    auto* sl = new QVBoxLayout(summary);
    sl->setContentsMargins(t.spacing.xxl, t.spacing.l, t.spacing.xxl, t.spacing.l);
    sl->setSpacing(t.spacing.xs);
    auto* name = new QLabel(state_->product().nom, summary);
    name->setWordWrap(true);
    Theme::setText(name, t.type.large, 700, Theme::Tone::ink);
    auto* price = new QLabel(state_->priceText(), summary);
    price->setObjectName(QStringLiteral("socialShareProductPrice"));
    price->setWordWrap(true);
    // No tone is asked for here, as the next line gives the price the accent colour.
    Theme::setText(price, t.type.body, 700, Theme::Tone::none);
    Theme::setTextColor(price, accent);
    sl->addWidget(name);
    sl->addWidget(price);
    // In line with the rows, whose cards keep room for their shadow.
    auto* summaryRow = new QHBoxLayout;
    summaryRow->setContentsMargins(Card::shadowMargins().left(), 0, Card::shadowMargins().right(), 0);
    summaryRow->addWidget(summary);
    col->addLayout(summaryRow);

    // Nothing awaits the tasks the rows start, so each gets a handler that logs its failure under
    // its own label. The rows capture this lambda by copy, since it is a local that ends with the
    // constructor.
    auto background = [](const QString& what) { return logBackgroundFailure(what); };
    // Carousel and Instagram are offered only for a product with a public image. The test is made
    // once, so a later change of the state adds or removes no row.
    if (state_->hasPublicImage()) {
        col->addWidget(sheetChoiceRow(QStringLiteral("shareRowCarousel"), QStringLiteral("view_carousel"), T("social_facebook_carousel_from_product"),
                                 T("social_facebook_carousel_from_product_hint"), [this] { state_->openFacebookCarousel(); }, this));
        col->addWidget(sheetChoiceRow(QStringLiteral("shareRowInstagram"), QStringLiteral("photo_camera"), T("social_share_instagram"),
                                 T("social_share_instagram_hint"),
                                 [this, background] { runInBackground(state_->publishToInstagram(), background(QStringLiteral("share instagram"))); }, this));
    }
    // The link has its own condition, while the card row below has none: a product with neither
    // image nor link still gets one row.
    if (state_->offersLink())
        col->addWidget(sheetChoiceRow(QStringLiteral("shareRowLink"), QStringLiteral("link"), T("social_copy_product_link"), QString(),
                                 [this, background] { runInBackground(state_->copyLink(), background(QStringLiteral("share link"))); }, this));
    col->addWidget(sheetChoiceRow(QStringLiteral("shareRowCard"), QStringLiteral("picture_as_pdf"), T("social_share_product_card"), QString(),
                             [this, background] { runInBackground(state_->shareCard(), background(QStringLiteral("share card"))); }, this));
    col->addStretch();

    // The toast centre is captured by reference and must outlive the panel. With the panel as
    // context, the connection ends when it is destroyed.
    connect(state_, &ProductSharePanelState::failed, this,
            [&toasts](const QString& message, const QString& title) { MakeForm::errorMessage(toasts, message, title); });
    connect(state_, &ProductSharePanelState::succeeded, this,
            [&toasts](const QString& message, const QString& title) { MakeForm::successMessage(toasts, message, title); });
    // Only passed on, as the panel doesn't know the sheet that holds it.
    connect(state_, &ProductSharePanelState::closeRequested, this, &SocialProductShareSheet::closeRequested);
}

void showSocialProductShareSheet(QWidget* host, const MetaUiSources& meta, SocialShareService& share, SocialProductCardService& cards,
                                 Boutique shop, Produit product, std::optional<std::vector<Produit>> publishedProducts,
                                 std::function<void()> onShared) {
    auto* sheet = new BottomSheet(host, 0.9, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("socialProductShareBottomSheet"));
    sheet->setPanelColor(Theme::tokens().colors.surface);
    // The callbacks below can run after the host is gone; the guarded pointer then reads as null
    // instead of dangling.
    QPointer<QWidget> hostGuard(host);
    MetaUiSources composerSources = meta;
    // The caller's own share service wins, and the share argument fills in only when there is
    // none. Its address is kept in the copy given to the composer, so the service must live as
    // long as that copy is used.
    if (!composerSources.share) composerSources.share = &share;
    ProductSharePanelState::Services services{
        share, cards, meta.meta.instagram(),
        [hostGuard](bool shown) { WaitOverlay::setShown(shown, hostGuard ? hostGuard->window() : nullptr); },
        [hostGuard, composerSources, shop](std::optional<std::vector<Produit>> products, QStringList ids, std::function<void()> onPublished) {
            showFacebookCarouselComposerSheet(hostGuard, composerSources, shop, std::move(products), std::move(ids), std::move(onPublished));
        }};
    // The shop, product, list and onShared are moved from here on and must not be read again in
    // this function.
    auto* panel = new SocialProductShareSheet(std::move(services), {std::move(shop), std::move(product), std::move(publishedProducts), std::move(onShared)},
                                              meta.toasts, sheet->panel());
    sheet->panelLayout()->addWidget(panel);
    QPointer<BottomSheet> guard(sheet);
    QObject::connect(panel, &SocialProductShareSheet::closeRequested, sheet, [guard] {
        if (guard) guard->close();
    });
    // The close handler may find the panel already destroyed, so it goes through a guarded pointer
    // before reaching the state.
    QPointer<SocialProductShareSheet> content(panel);
    sheet->onClosed([content](const QVariant&) {
        if (content) content->state().close();
    });
    // Opened last, once the panel is in place and both closing paths are connected.
    sheet->open();
}
