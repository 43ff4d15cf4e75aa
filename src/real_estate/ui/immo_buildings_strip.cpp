/*
 * Shows a shop's buildings as a row of tappable cards fed by a live source. The constructor builds
 * the frame once and starts listening; an answer replaces shown_ and goes through rebuild(), which
 * picks the spinner, the invitation card or the building cards. In the wide layout the cards
 * depend on the height at hand, so resizeEvent() may call rebuild() again. Thumbnails arrive
 * later, in background tasks that may outlive the card they were started for. Taps leave through
 * the callbacks in actions_, and an unset callback makes the tap do nothing.
 */
#include "real_estate/ui/immo_buildings_strip.h"

#include "foundation/app_translations.h"
#include "catalogue/produit_image_loader.h"
#include "foundation/firestore_index_debug.h"
#include "foundation/offline_safe.h"
#include "real_estate/ui/immo_section_header.h"
#include "real_estate/ui/immobilier_theme.h"
#include "ui/clear_layout.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/theme_figure_colours.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// A thin bar of the occupancy on a light grey track.
class ImmoStripBar : public QWidget {
public:
    ImmoStripBar(double ratio, QColor colour, int height, QWidget* parent) : QWidget(parent), ratio_(ratio), colour_(std::move(colour)) {
        setObjectName(QStringLiteral("immoStripBar"));
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    double ratio() const { return ratio_; }
    QColor colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Half the height as radius gives fully round ends: a bar 5 high gets 2.5.
        const qreal r = height() / 2.0;
        p.setBrush(Theme::border);
        p.drawRoundedRect(rect(), r, r);
        // Zero or less leaves the bare track.
        if (ratio_ <= 0) return;
        p.setBrush(colour_);
        // The ratio is capped at 1, so 1.25 fills the track and stops there; on a track 200 wide,
        // 0.65 paints 130.
        p.drawRoundedRect(QRectF(0, 0, width() * std::min(1.0, ratio_), height()), r, r);
    }

private:
    double ratio_;
    QColor colour_;
};

// Makes the tinted box with the building icon that stands in until a thumbnail is there, and stays
// if none comes. It must remain a TintLabel, because card() casts back to that type to clear the
// tint.
QLabel* immoStripPicture(int w, int h, int iconSize, QWidget* parent) {
    auto* box = new TintLabel(Theme::alpha(Theme::brand, 0.10), 10, parent);
    box->setPixmap(Icons::icon(QStringLiteral("apartment"), Theme::brand, iconSize).pixmap(iconSize, iconSize));
    box->setObjectName(QStringLiteral("immoStripPicture"));
    box->setFixedSize(w, h);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

// The picture cropped to fill the box, with its rounded corners.
QPixmap immoStripCropped(const QImage& image, const QSize& box) {
    QPixmap out(box);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), box), 10, 10);
    p.setClipPath(clip);
    // Scaling by expanding covers the box and lets one side overflow. A 192 x 128 image in a 72 x
    // 96 box becomes 144 x 96, and the offset (72 - 144) / 2 = -36 below centres it, so 36 is cut
    // on both sides by the clip.
    const QImage scaled = image.scaled(box, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawImage(QPointF((box.width() - scaled.width()) / 2.0, (box.height() - scaled.height()) / 2.0), scaled);
    return out;
}
}  // namespace

ImmoBuildingsStrip::ImmoBuildingsStrip(ImmoLiveSource<std::vector<ImmoImmeubleApercu>> feed, ProduitImageLoader& images, bool mobile,
                                       bool wide, Actions actions, QWidget* parent)
    : QWidget(parent), images_(images), mobile_(mobile), wide_(wide), actions_(std::move(actions)), feed_(std::move(feed)) {
    setObjectName(QStringLiteral("immoBuildingsStrip"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Card* c = ImmobilierTheme::card(std::nullopt, this);
    outer->addWidget(c);
    auto* v = new QVBoxLayout(c);
    v->setContentsMargins(Card::shadowMargins() + QMargins(14, 12, 14, 12));
    v->setSpacing(10);
    v->addWidget(new ImmoSectionHeader(T("immo_mes_biens"), QStringLiteral("apartment"), nullptr, T("immo_voir_tout"),
                                       [this] {
                                           if (actions_.seeAll) actions_.seeAll();
                                       },
                                       c));
    auto* holder = new QWidget(c);
    // The order of insertion fixes the page numbers used by rebuild(): 0 is the spinner, 1 the
    // scrolling row. The first page added is the one shown until an answer comes.
    stack_ = new QStackedLayout(holder);
    v->addWidget(holder, 1);
    list_ = new QWidget;
    row_ = new QHBoxLayout(list_);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(12);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("immoStripScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list_);
    // Only the wide layout leaves the height free; there it becomes the input of pictureHeight().
    if (!wide_) scroll->setFixedHeight(mobile_ ? 148 : 156);
    auto* spinnerBox = new QWidget;
    auto* sl = new QVBoxLayout(spinnerBox);
    auto* spinner = new Spinner(28, 3, Theme::brand, spinnerBox);
    spinner->setObjectName(QStringLiteral("immoStripLoading"));
    sl->addWidget(spinner, 0, Qt::AlignCenter);
    stack_->addWidget(spinnerBox);
    stack_->addWidget(scroll);
    QPointer<ImmoBuildingsStrip> self(this);
    // Listening starts last, so that an answer finds the stack and the row already built. feed_ is
    // a member declared before subscription_, so on destruction the subscription goes first and
    // its source after it.
    subscription_ = feed_.listen(
        [self](const std::vector<ImmoImmeubleApercu>& list) {
            if (!self) return;
            self->shown_ = list;
            self->rebuild();
        },
        [self](const std::exception_ptr& error) {
            // Logged where the feed is made; the strip keeps what it shows.
            if (!self || !FirestoreIndexDebug::isIndexError(error)) return;
            // The report waits for the next turn of the event loop, outside the source's own
            // callback. By then the strip may be gone or hidden, hence the second look at self and
            // the visibility test. The captured exception_ptr keeps the error alive meanwhile.
            QTimer::singleShot(0, self, [self, error] {
                if (self && self->isVisible() && self->actions_.indexError) self->actions_.indexError(error);
            });
        });
}

// Without a known height the result is the upper bound, 84 or 96. Otherwise the padding is taken
// off twice and the rest is clamped: wide with 90 available and padding 10 gives 70, while 60
// gives 48 and 150 gives 84.
int ImmoBuildingsStrip::pictureHeight(bool wide, std::optional<int> available, int padding) {
    if (!available) return wide ? 84 : 96;
    return wide ? std::clamp(*available - 2 * padding, 48, 84) : std::clamp(*available - 2 * padding, 72, 96);
}

void ImmoBuildingsStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Compares picture heights and not list heights, so that a resize beyond the clamp costs
    // nothing: going from 110 to 150 stays at 84 and keeps the cards. The 10 must match the wide
    // padding in rebuild() and card().
    if (wide_ && shown_ && !shown_->empty() && pictureHeight(true, list_->height(), 10) != builtPictureH_) rebuild();
}

// Replaces the row's whole content from shown_, which has three cases: no answer yet, an empty
// list, and buildings. Widgets handed out earlier by card() must not be kept across this call.
void ImmoBuildingsStrip::rebuild() {
    clearLayout(row_);
    if (!shown_) {
        stack_->setCurrentIndex(0);
        return;
    }
    stack_->setCurrentIndex(1);
    if (shown_->empty()) {
        row_->addWidget(emptyCard(), 1);
        return;
    }
    const int padding = wide_ ? 10 : 12;
    builtPictureH_ = pictureHeight(wide_, wide_ ? std::optional<int>(list_->height()) : std::nullopt, padding);
    for (const ImmoImmeubleApercu& a : *shown_) row_->addWidget(card(a, builtPictureH_));
    // The trailing stretch takes the spare width and keeps the cards together at the start of the
    // row.
    row_->addStretch(1);
}

QWidget* ImmoBuildingsStrip::card(const ImmoImmeubleApercu& a, int pictureH) {
    // Compact cards drop the kind and percent lines and use smaller type. With padding 10, a list
    // lower than 102 leads here: 101 gives a picture of 81.
    const bool compact = wide_ && pictureH < 82;
    const int padding = wide_ ? 10 : 12;
    Card* c = ImmobilierTheme::card();
    c->setObjectName(QStringLiteral("immoBuildingCard"));
    c->setTappable(true);
    c->setCursor(Qt::PointingHandCursor);
    // The shadow margins lie inside the widget, so they are added to keep the visible face at 260,
    // 240 or 280.
    c->setFixedWidth((mobile_ ? 260 : wide_ ? 240 : 280) + Card::shadowMargins().left() + Card::shadowMargins().right());
    // A copy, because the tap can come after shown_ has been replaced by a newer answer.
    const BienImmobilier building = a.immeuble;
    connect(c, &Card::tapped, this, [this, building] {
        if (actions_.openBuilding) actions_.openBuilding(building);
    });
    auto* row = new QHBoxLayout(c);
    row->setContentsMargins(Card::shadowMargins() + QMargins(padding, padding, padding, padding));
    row->setSpacing(10);
    // The width follows the height within limits: 84 gives 65 and is cut to 56, 70 gives 54, 48
    // gives 37 and is raised to 44.
    const int pictureW = wide_ ? std::clamp(int(0.78 * pictureH), 44, 56) : 72;
    QLabel* picture = immoStripPicture(pictureW, pictureH, compact ? 22 : 28, c);
    row->addWidget(picture, 0, Qt::AlignTop);
    if (!building.images.isEmpty() && !building.images.first().isEmpty()) {
        QPointer<QLabel> box(picture);
        // The lambda captures nothing and takes its values as parameters: those are stored in the
        // coroutine, while captures would vanish with the temporary lambda at the first
        // suspension. The loader comes by reference and has to outlive the load. The label comes
        // as a QPointer, since rebuild() may delete the card during the wait.
        runInBackground([](ProduitImageLoader& images, QString url, QPointer<QLabel> target) -> QCoro::Task<void> {
            auto loading = images.thumbnail(url, 192);
            const std::optional<QImage> image = co_await loading;
            // A picture that cannot be had keeps the box with its icon.
            if (!target || !image || image->isNull()) co_return;
            // The tint is removed first, otherwise it would show through the transparent corners
            // of the cropped picture.
            if (auto* tinted = qobject_cast<TintLabel*>(target.data())) tinted->setFill(Qt::transparent);
            target->setPixmap(immoStripCropped(*image, target->size()));
        }(images_, building.images.first(), box));
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(building.nom, c);
    name->setObjectName(QStringLiteral("immoBuildingName"));
    name->setFont(Theme::font(compact ? 12 : wide_ ? 13 : 14, 700));
    Theme::setTextColor(name, Theme::darkText);
    // With an ignored width hint, a long name cannot push the fixed-width card's layout apart.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setToolTip(building.nom);
    // Elided after the font is set, because the cut at 150 pixels is measured with the label's own
    // metrics. The tooltip keeps the full name.
    name->setText(name->fontMetrics().elidedText(building.nom, Qt::ElideRight, 150));
    texts->addWidget(name);
    if (!compact) {
        auto* kind = new QLabel(T("immo_label_immeuble"), c);
        kind->setFont(Theme::font(11, 600));
        Theme::setTextColor(kind, Theme::brand);
        texts->addWidget(kind);
    }
    // Pushes the occupancy and its bar to the bottom, beside the foot of the picture.
    texts->addStretch(1);
    auto* occupancy = new QLabel(a.text(compact), c);
    occupancy->setObjectName(QStringLiteral("immoBuildingOccupancy"));
    occupancy->setFont(Theme::font(compact ? 11 : 12, 600));
    Theme::setTextColor(occupancy, Theme::darkText);
    occupancy->setWordWrap(true);
    texts->addWidget(occupancy);
    const QColor barColour = a.goodRate() ? Theme::figureColours().goodRate : Theme::brand;
    texts->addWidget(new ImmoStripBar(a.ratio(), barColour, compact ? 4 : 5, c));
    if (!compact) {
        auto* percent = new QLabel(a.percentText(), c);
        percent->setObjectName(QStringLiteral("immoBuildingPercent"));
        percent->setFont(Theme::font(10, 500));
        Theme::setTextColor(percent, Theme::slate);
        texts->addWidget(percent);
    }
    row->addLayout(texts, 1);
    return c;
}

// Builds the invitation shown for an answered but empty list. The whole card is the button;
// rebuild() gives it the full width of the row.
QWidget* ImmoBuildingsStrip::emptyCard() {
    Card* c = ImmobilierTheme::card(Theme::alpha(Theme::brand, 0.25));
    c->setObjectName(QStringLiteral("immoBuildingsEmpty"));
    c->setFill(Theme::alpha(Theme::brand, 0.06));
    c->setTappable(true);
    c->setCursor(Qt::PointingHandCursor);
    connect(c, &Card::tapped, this, [this] {
        if (actions_.createFirst) actions_.createFirst();
    });
    auto* row = new QHBoxLayout(c);
    row->setContentsMargins(Card::shadowMargins() + QMargins(14, 12, 14, 12));
    row->setSpacing(12);
    row->addWidget(Icons::label(QStringLiteral("apartment"), Theme::brand, 28, c), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = HeadingKit::label(T("immo_premier_immeuble"), ImmobilierTheme::title(14), c);
    title->setWordWrap(true);
    texts->addWidget(title);
    QLabel* line = HeadingKit::label(T("immo_premier_immeuble_hint"),
                                     ImmobilierTheme::subtitle(12), c);
    line->setWordWrap(true);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    row->addWidget(Icons::label(QStringLiteral("chevron_right"), Theme::slate, 20, c), 0, Qt::AlignVCenter);
    return c;
}
