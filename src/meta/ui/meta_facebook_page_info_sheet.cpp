/*
 * Shows a connected Facebook page in a bottom sheet: its picture and name, three figures, the text
 * about it, its details and its recent posts. MetaFacebookPageInfoState does the loading and opens
 * addresses; the sheet draws what the state holds. The constructor builds a fixed header with the
 * refresh button, draws once and starts the first load, and each changed signal then replaces
 * everything below the header. Taps on the page, its website or a post go back to the state as
 * addresses to open.
 */
#include "meta/ui/meta_facebook_page_info_sheet.h"

#include "catalogue/produit_image_loader.h"
#include "catalogue/ui/pos_produit_image.h"
#include "foundation/app_translations.h"
#include "meta/meta_facebook_page_info_state.h"
#include "meta/meta_services.h"
#include "ui/clear_layout.h"
#include "ui/fit_scroll.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/line_clamp_label.h"
#include "ui/make_form.h"
#include "ui/surfaces.h"
#include "ui/tap_widgets.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString mfpiTr(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }

QColor mfpiPaleBlue() { return Theme::alpha(Theme::tokens().colors.facebook, 0.12); }

// A tinted square holding one glyph: the page's stand-in picture, a post without one.
void mfpiGlyphTile(QPainter& p, const QRectF& box, const QString& icon, int iconSize) {
    // The painter belongs to the caller, so its pen, brush, font and hints are saved here and put
    // back at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(mfpiPaleBlue());
    p.drawRoundedRect(box, Theme::tokens().radii.control, Theme::tokens().radii.control);
    QFont f(Theme::iconFamily());
    // Sized in pixels because the tile is measured in pixels too; a point size would change with
    // the screen's resolution and could outgrow the box.
    f.setPixelSize(iconSize);
    p.setFont(f);
    p.setPen(Theme::tokens().colors.facebook);
    p.drawText(box, Qt::AlignCenter, Icons::glyph(icon));
    p.restore();
}

// A picture by address through the application's one loader; fallback paints while it is
// on its way and when it cannot be had.
class MfpiPicture : public QWidget {
public:
    // The loader is kept by reference and must outlive the widget. The address is trimmed once
    // here, so one made of spaces counts as empty and leads to the fallback.
    MfpiPicture(ProduitImageLoader& images, QString url, int side, std::function<void(QPainter&, const QRectF&)> fallback, QWidget* parent)
        : QWidget(parent), images_(images), url_(std::move(url).trimmed()), fallback_(std::move(fallback)) {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box = rect();
        // Without an address the loader is not involved: the fallback, if there is one, is the
        // whole picture.
        if (url_.isEmpty()) {
            if (fallback_) fallback_(p, box);
            return;
        }
        PosProduitImage::Spec spec;
        spec.url = url_;
        // Covers the square without distortion: a 200 x 100 picture on a 56 px side is scaled to
        // 112 x 56, so its width exceeds the box.
        spec.fit = Qt::KeepAspectRatioByExpanding;
        spec.radius = Theme::tokens().radii.control;
        // An empty std::function throws when it is called, so a missing fallback is replaced by
        // one that draws nothing.
        spec.fallback = fallback_ ? fallback_ : [](QPainter&, const QRectF&) {};
        // The callback that asks for a repaint may run after a rebuild has deleted this widget.
        // The QPointer is then null and the call does nothing.
        QPointer<MfpiPicture> self(this);
        PosProduitImage::paint(p, box, spec, [self] { if (self) self->update(); }, images_);
    }

private:
    ProduitImageLoader& images_;
    QString url_;
    std::function<void(QPainter&, const QRectF&)> fallback_;
};

// Makes the header's icon-only buttons. The 22 px icon sits in a 44 px square, which leaves 11 px
// on each side for the finger, and the tooltip supplies the wording that the icon lacks.
QToolButton* mfpiIconButton(const QString& icon, const QString& tooltip, QWidget* parent) {
    auto* b = new QToolButton(parent);
    Theme::setLook(b, "icon");
    b->setIcon(Icons::icon(icon, Theme::slate, 22));
    b->setIconSize(QSize(22, 22));
    b->setFixedSize(44, 44);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(tooltip);
    return b;
}

}  // namespace

// Sets up the parts that stay for the sheet's life. service_ is built from the member sources_,
// and members are initialised in the order the class declares them, so sources_ has to be declared
// before service_.
MetaFacebookPageInfoSheet::MetaFacebookPageInfoSheet(QWidget* host, MetaUiSources sources, Boutique shop)
    : BottomSheet(host, 0.86, Height::FitContent), sources_(sources), service_(sources_.meta.caller(), sources_.settings) {
    setObjectName(QStringLiteral("metaFacebookPageInfoSheet"));
    setPanelColor(Qt::white);
    state_ = new MetaFacebookPageInfoState(service_, sources_.browser, std::move(shop), this);
    QVBoxLayout* l = panelLayout();
    l->addWidget(HeadingKit::sheetHandle(panel()));

    auto* header = new QWidget(panel());
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 4, 12, 12);
    row->setSpacing(12);
    auto* tile = new TintLabel(mfpiPaleBlue(), Theme::tokens().radii.control, header);
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(Icons::icon(QStringLiteral("facebook"), Theme::tokens().colors.facebook, 26).pixmap(26, 26));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = HeadingKit::label(mfpiTr("meta_facebook_page_info_title"), HeadingKit::heading(Theme::tokens().type.title), header);
    title->setWordWrap(true);
    titles->addWidget(title);
    auto* subtitle = HeadingKit::label(mfpiTr("meta_facebook_page_info_subtitle"), HeadingKit::body(Theme::slate, Theme::tokens().type.small), header);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    refresh_ = mfpiIconButton(QStringLiteral("refresh"), mfpiTr("refresh"), header);
    refresh_->setObjectName(QStringLiteral("metaPageInfoRefresh"));
    // The button can be connected for good because it lies in the fixed header, outside the part
    // that rebuild() clears.
    connect(refresh_, &QToolButton::clicked, this, [this] { state_->refresh(); });
    row->addWidget(refresh_, 0, Qt::AlignTop);
    l->addWidget(header);

    // The changing content has a holder of its own, so clearing body_ leaves the handle and the
    // header alone.
    auto* holder = new QWidget(panel());
    body_ = new QVBoxLayout(holder);
    body_->setContentsMargins(0, 0, 0, 0);
    l->addWidget(holder, 1);

    connect(state_, &MetaFacebookPageInfoState::changed, this, &MetaFacebookPageInfoSheet::rebuild);
    // An address that could not be opened is reported in a message, and only while the sheet is
    // open; a failure that arrives after the close stays silent.
    connect(state_, &MetaFacebookPageInfoState::openFailed, this, [this] {
        if (isOpen()) MakeForm::errorMessage(sources_.toasts, mfpiTr("meta_facebook_page_info_open_failed"), mfpiTr("error"));
    });
    // Drawn once before the load begins, so the sheet does not depend on a first signal. It must
    // come after refresh_ and body_ are set, as rebuild() uses both.
    rebuild();
    state_->refresh();
}

// Shows one of three contents, tested in this order: loading, error, page. A refresh therefore
// hides the earlier page behind the spinner, and an error hides a page that the state may still
// hold; with none of the three the body stays empty. In each case the panel is measured again on a
// later turn of the event loop.
void MetaFacebookPageInfoSheet::rebuild() {
    clearLayout(body_);
    const MetaFacebookPageInfoState& s = *state_;
    // Held during a load, so that a second tap cannot ask for another one; it is enabled again
    // when the state signals the end.
    refresh_->setEnabled(!s.loading());
    QWidget* host = body_->parentWidget();
    if (s.loading()) {
        auto* box = new QWidget(host);
        box->setObjectName(QStringLiteral("metaPageInfoLoading"));
        box->setMinimumHeight(160);
        auto* v = new QVBoxLayout(box);
        v->addWidget(new Spinner(32, 3, Theme::tokens().colors.facebook, box), 0, Qt::AlignCenter);
        body_->addWidget(box);
    } else if (s.error()) {
        body_->addWidget(errorBox(*s.error(), host));
    } else if (s.info()) {
        auto* scroll = new FitScroll(120, host);
        scroll->setObjectName(QStringLiteral("metaPageInfoScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Theme::setLook(scroll, "clear");
        // Made without a parent because setWidget() below hands it to the scroll area, which then
        // owns it.
        auto* inner = new QWidget;
        Theme::setLook(inner, "clear");
        auto* col = new QVBoxLayout(inner);
        col->setContentsMargins(16, 0, 16, 20);
        col->setSpacing(12);
        col->addWidget(pageHeader(inner));
        col->addWidget(statsRow(inner));
        const MetaFacebookPageInfo& info = *s.info();
        // Points at the column of the section added last. Each sectionCard() call overwrites it,
        // so a section's content must be added before the next section is made.
        QVBoxLayout* section = nullptr;
        // A missing text, an empty one and one of spaces are treated alike: the section is left
        // out with its heading. After this test, reading info.about directly is valid.
        if (!info.about.value_or(QString()).trimmed().isEmpty()) {
            col->addWidget(sectionCard(mfpiTr("meta_facebook_page_info_about"), inner, &section));
            auto* about = HeadingKit::label(info.about->trimmed(), HeadingKit::body(Theme::darkText, Theme::tokens().type.body, 400), inner);
            about->setObjectName(QStringLiteral("metaPageInfoAbout"));
            about->setWordWrap(true);
            section->addWidget(about);
        }
        col->addWidget(sectionCard(mfpiTr("meta_facebook_page_info_details"), inner, &section));
        // The state decides which rows there are and which of them can be opened; the label comes
        // as a key and is translated here, the value is shown as given.
        for (const auto& r : s.detailRows()) section->addWidget(detailRow(AppTranslations::tr(r.labelKey), r.value, r.opens, inner));
        col->addWidget(sectionCard(mfpiTr("meta_facebook_page_info_posts"), inner, &section));
        // The tiles' own margins keep them apart.
        section->setSpacing(0);
        // The posts section stays even when there are no posts and says so in words; the loop
        // after it then adds nothing.
        if (info.posts.empty()) {
            auto* none = HeadingKit::label(mfpiTr("meta_facebook_page_info_posts_empty"), HeadingKit::body(Theme::slate, Theme::tokens().type.body), inner);
            none->setWordWrap(true);
            section->addWidget(none);
        }
        for (const MetaFacebookPagePost& post : info.posts) section->addWidget(postTile(post, inner));
        col->addStretch(1);
        scroll->setWidget(inner);
        body_->addWidget(scroll, 1);
    }
    // The panel fits its content: measured again once the new content is laid out.
    QMetaObject::invokeMethod(this, [self = QPointer<MetaFacebookPageInfoSheet>(this)] { if (self) self->layoutContent(); }, Qt::QueuedConnection);
}

// Builds the row with picture, name, category and open button. It reads the state's info without a
// test, so it may be called only while there is one, as in the page branch of rebuild().
QWidget* MetaFacebookPageInfoSheet::pageHeader(QWidget* parent) {
    const MetaFacebookPageInfo& info = *state_->info();
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("metaPageInfoHeader"));
    auto* row = new QHBoxLayout(w);
    // Cards keep a margin for their shadow. Taking the same margin left and right lines this
    // frameless row up with the visible edges of the cards below.
    row->setContentsMargins(Card::shadowMargins().left(), 0, Card::shadowMargins().right(), 0);
    row->setSpacing(12);
    auto avatar = [](QPainter& p, const QRectF& box) { mfpiGlyphTile(p, box, QStringLiteral("facebook"), 30); };
    auto* picture = new MfpiPicture(sources_.images, info.pictureUrl.value_or(QString()), 56, avatar, w);
    picture->setObjectName(QStringLiteral("metaPageInfoPicture"));
    row->addWidget(picture, 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    // A long name is held to two lines, so it cannot push the rest of the page far down.
    auto* name = new LineClampLabel(info.name.trimmed(), 2, w);
    name->setObjectName(QStringLiteral("metaPageInfoName"));
    name->setFont(Theme::font(Theme::tokens().type.large, 800));
    Theme::setTextColor(name, Theme::darkText);
    col->addWidget(name);
    if (!info.category.value_or(QString()).trimmed().isEmpty()) {
        auto* category = HeadingKit::label(info.category->trimmed(), HeadingKit::body(Theme::slate, Theme::tokens().type.small), w);
        category->setWordWrap(true);
        col->addWidget(category);
    }
    row->addLayout(col, 1);
    auto* open = mfpiIconButton(QStringLiteral("open_in_new"), mfpiTr("meta_facebook_page_info_open"), w);
    open->setObjectName(QStringLiteral("metaPageInfoOpen"));
    // The address is read at the tap, not when the row is built. The info is tested again because
    // the state may have dropped it in the meantime.
    connect(open, &QToolButton::clicked, this, [this] {
        if (state_->info()) state_->openUrl(state_->info()->link);
    });
    row->addWidget(open, 0, Qt::AlignTop);
    return w;
}

// Lays out three equal tiles: followers, likes and recent posts. The figures come from the state
// as finished text, so no number formatting belongs here.
QWidget* MetaFacebookPageInfoSheet::statsRow(QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("metaPageInfoStats"));
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Pairs each figure with the key of its caption, so the order of this table is the order on
    // screen and the source of the names ending in 0, 1 and 2.
    const std::pair<QString, const char*> chips[] = {{state_->followersText(), "meta_facebook_page_info_followers"},
                                                     {state_->likesText(), "meta_facebook_page_info_likes"},
                                                     {state_->recentText(), "meta_facebook_page_info_recent"}};
    int i = 0;
    for (const auto& [value, key] : chips) {
        auto* chip = new Card(w);
        chip->setObjectName(QStringLiteral("metaPageInfoStat%1").arg(i++));
        chip->setFill(mfpiPaleBlue());
        chip->setBorderColor(Qt::transparent);
        chip->setShadow(Qt::transparent, 0, 0);
        chip->setRadius(Theme::tokens().radii.large);
        auto* v = new QVBoxLayout(chip);
        // The card's shadow margins are added to the padding even though the shadow is transparent
        // here, since the content would otherwise start in the space that the card reserves around
        // itself.
        v->setContentsMargins(Card::shadowMargins() + QMargins(4, 8, 4, 8));
        v->setSpacing(2);
        auto* figure = HeadingKit::label(value, HeadingKit::heading(Theme::tokens().type.title), chip);
        figure->setAlignment(Qt::AlignCenter);
        v->addWidget(figure);
        auto* label = HeadingKit::label(AppTranslations::tr(QString::fromUtf8(key)), HeadingKit::body(Theme::slate, Theme::tokens().type.caption), chip);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        v->addWidget(label);
        // The same stretch for each tile shares the spare width equally, whatever the length of
        // the figures.
        row->addWidget(chip, 1);
    }
    return w;
}

// Makes a titled card and returns its column through body, which must not be null. The heading is
// already in that column, so whatever the caller adds lands below it.
QWidget* MetaFacebookPageInfoSheet::sectionCard(const QString& title, QWidget* parent, QVBoxLayout** body) {
    auto* card = new Card(parent);
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(Card::shadowMargins() + QMargins(10, 10, 10, 10));
    v->setSpacing(8);
    auto* heading = HeadingKit::label(title, HeadingKit::heading(Theme::tokens().type.large), card);
    heading->setWordWrap(true);
    v->addWidget(heading);
    *body = v;
    return card;
}

// Builds one line of the details: plain text that can be selected and copied, or, when opens is
// set, a link that hands the value to the state.
QWidget* MetaFacebookPageInfoSheet::detailRow(const QString& label, const QString& value, bool opens, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* name = HeadingKit::label(label, HeadingKit::body(Theme::slate, Theme::tokens().type.small), w);
    // A fixed width for the label makes the values of all rows start at the same place, and a
    // longer label wraps within it.
    name->setFixedWidth(110);
    name->setWordWrap(true);
    row->addWidget(name, 0, Qt::AlignTop);
    if (!opens) {
        auto* text = HeadingKit::label(value, HeadingKit::body(Theme::darkText, Theme::tokens().type.body, 600), w);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(text, 1);
        return w;
    }
    // Blue with a small open mark: the one row a tap opens.
    auto* content = new QWidget(w);
    auto* h = new QHBoxLayout(content);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(Theme::tokens().spacing.xs);
    auto* text = HeadingKit::label(value, HeadingKit::body(Theme::tokens().colors.facebook, Theme::tokens().type.body, 600), content);
    text->setWordWrap(true);
    h->addWidget(text, 1);
    h->addWidget(Icons::label(QStringLiteral("open_in_new"), Theme::tokens().colors.facebook, 14, content), 0, Qt::AlignVCenter);
    // The lambda keeps its own copy of the value, because the parameter is a reference that ends
    // with this call while the tap comes later. DebouncedInkWell receives the text and its icon as
    // one content, so both belong to the same link.
    auto* link = new DebouncedInkWell(content, [this, value] { state_->openUrl(value); }, Theme::tokens().radii.small, w);
    link->setObjectName(QStringLiteral("metaPageInfoWebsite"));
    link->setCursor(Qt::PointingHandCursor);
    row->addWidget(link, 0, Qt::AlignLeft | Qt::AlignTop);
    // The stretch takes up the room beside the link, so the tappable part ends with the text and
    // does not run to the edge of the row.
    row->addStretch(1);
    return w;
}

// Builds one post as a tile that opens the post when tapped anywhere: picture on the left, text
// and date in the middle, an arrow on the right.
QWidget* MetaFacebookPageInfoSheet::postTile(const MetaFacebookPagePost& post, QWidget* parent) {
    auto* tile = new Card(parent);
    tile->setObjectName(QStringLiteral("metaPageInfoPost_") + post.id);
    tile->setTappable(true);
    tile->setShadow(Qt::transparent, 0, 0);
    tile->setCursor(Qt::PointingHandCursor);
    // Copied out of the post, which lies in the state's info and may be replaced by a refresh
    // before the tap. It stays optional, so a post without an address passes none to openUrl().
    const std::optional<QString> permalink = post.permalinkUrl;
    connect(tile, &Card::tapped, this, [this, permalink] { state_->openUrl(permalink); });
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(Card::shadowMargins() + QMargins(6, 6, 6, 6));
    row->setSpacing(10);
    // Trimmed here as well as in MfpiPicture, because the choice of fallback below must agree with
    // the widget on what counts as no picture.
    const QString picture = post.fullPicture.value_or(QString()).trimmed();
    // A picture that cannot be had leaves its place empty; a post without one shows the article mark.
    auto fallback = picture.isEmpty() ? std::function<void(QPainter&, const QRectF&)>(
                                            [](QPainter& p, const QRectF& box) { mfpiGlyphTile(p, box, QStringLiteral("article"), 26); })
                                      : std::function<void(QPainter&, const QRectF&)>([](QPainter&, const QRectF&) {});
    row->addWidget(new MfpiPicture(sources_.images, picture, 52, fallback, tile), 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(4);
    // At most three lines of the text are shown, so one long post does not crowd out the others.
    auto* message = new LineClampLabel(MetaFacebookPageInfoState::postText(post), 3, tile);
    message->setFont(Theme::font(Theme::tokens().type.body, 500));
    Theme::setTextColor(message, Theme::darkText);
    col->addWidget(message);
    const QString date = MetaFacebookPageInfoState::postDateText(post, AppTranslations::locale());
    // Without a date text no label is made, which also saves the column's spacing.
    if (!date.isEmpty()) col->addWidget(HeadingKit::label(date, HeadingKit::body(Theme::slate, Theme::tokens().type.caption), tile));
    row->addLayout(col, 1);
    row->addWidget(Icons::label(QStringLiteral("chevron_right"), Theme::slate, 22, tile), 0, Qt::AlignVCenter);
    return tile;
}

// Takes the place of the page when a load has failed: the message in a card with an orange border,
// and below it a button that starts the same refresh as the header's.
QWidget* MetaFacebookPageInfoSheet::errorBox(const QString& text, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(16, 4, 16, 20);
    v->setSpacing(8);
    auto* card = new Card(w);
    card->setObjectName(QStringLiteral("metaPageInfoError"));
    card->setBorderColor(Theme::orange);
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(Card::shadowMargins() + QMargins(14, 14, 14, 14));
    auto* message = HeadingKit::label(text, HeadingKit::body(Theme::darkText, Theme::tokens().type.body), card);
    message->setObjectName(QStringLiteral("metaPageInfoErrorText"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    inner->addWidget(message);
    v->addWidget(card);
    auto* retry = new QPushButton(mfpiTr("refresh"), w);
    retry->setObjectName(QStringLiteral("metaPageInfoRetry"));
    Theme::setLook(retry, "text");
    Icons::setLeadingIcon(retry, QStringLiteral("refresh"), Theme::brand, 18);
    connect(retry, &QPushButton::clicked, this, [this] { state_->refresh(); });
    v->addWidget(retry, 0, Qt::AlignHCenter);
    return w;
}

// Each call makes a new sheet with its own state, and so loads the page afresh. It returns once
// the sheet is opened, without waiting for the close.
void showMetaFacebookPageInfoSheet(QWidget* host, MetaUiSources sources, Boutique shop) {
    auto* sheet = new MetaFacebookPageInfoSheet(host, sources, std::move(shop));
    sheet->open();
}
