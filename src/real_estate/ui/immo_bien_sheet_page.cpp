/*
 * Shows one property in a bottom sheet: a gradient header that stays put above a scrolling body of
 * figures, characteristics, tenant, photos and actions. The page holds little data itself; the
 * state supplies the texts, rights and tenant list, and its two signals redraw either the whole
 * sheet or the tenant area alone. Slow work runs in background coroutines that share ownership of
 * the state or watch their target widget, so the sheet may close at any moment. Creating a lease
 * or editing the property closes this sheet first, then opens the form, and a saved form is
 * reported through onChanged.
 */
#include "real_estate/ui/immo_bien_sheet_page.h"

#include "foundation/app_translations.h"
#include "catalogue/produit_image_loader.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "real_estate/immo_bien_sheet_state.h"
#include "real_estate/ui/immobilier_theme.h"
#include "ui/bottom_sheet.h"
#include "ui/clear_layout.h"
#include "ui/field_box.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/line_clamp_label.h"
#include "ui/make_form.h"
#include "ui/primary_button.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/theme_figure_colours.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
using IbspAccent = ImmoBienSheetState::Accent;

// The switch has no default, so a compiler can warn when a status is added without a colour. The
// return after it serves a value outside the enumerators and gives the same colour as a vacant
// property.
QColor ibspStatusColour(StatutBien s) {
    const Theme::FigureColours& c = Theme::figureColours();
    switch (s) {
    case StatutBien::occupe: return c.goodRate;
    case StatutBien::vacant: return c.lowRate;
    case StatutBien::enMaintenance: return c.notice;
    case StatutBien::horsService: return c.urgent;
    }
    return c.lowRate;
}

// Built like the colour switch above, but a value outside the enumerators gets the neutral
// building icon rather than that of a vacant property.
QString ibspStatusIcon(StatutBien s) {
    switch (s) {
    case StatutBien::occupe: return QStringLiteral("check_circle");
    case StatutBien::vacant: return QStringLiteral("hourglass_empty");
    case StatutBien::enMaintenance: return QStringLiteral("settings");
    case StatutBien::horsService: return QStringLiteral("block");
    }
    return QStringLiteral("apartment");
}

// Only the statut accent looks at the property's status; the others ignore the second argument. No
// accent gives slate, which shows on figure tiles, whereas the characteristics test for none
// themselves and use the brand colour for the icon.
QColor ibspAccent(IbspAccent a, StatutBien s) {
    const Theme::FigureColours& c = Theme::figureColours();
    switch (a) {
    case IbspAccent::brand: return Theme::brand;
    case IbspAccent::blue: return c.notice;
    case IbspAccent::amber: return c.lowRate;
    case IbspAccent::statut: return ibspStatusColour(s);
    case IbspAccent::none: break;
    }
    return Theme::slate;
}

// The header's band, painted with the module's gradient.
class IbspHeaderBand : public QWidget {
public:
    explicit IbspHeaderBand(QWidget* parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("immoBienSheetHeader")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ImmobilierTheme::appBarGradient(QRectF(rect())));
    }
};

// The status pill on the header: its label in white on a quarter tint of the status colour.
class IbspStatusPill : public QLabel {
public:
    // The Maximum policy keeps the pill from growing wider than its text and margins. The margins
    // also make the room in which the rounded ends are drawn.
    IbspStatusPill(const QString& text, const QColor& colour, QWidget* parent = nullptr) : QLabel(text, parent), colour_(colour) {
        setObjectName(QStringLiteral("immoBienSheetStatus"));
        setFont(Theme::font(12, 700));
        setContentsMargins(12, 4, 12, 4);
        Theme::setTextColor(this, Theme::onBrand);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        {
            // This painter lives in its own block because it must be finished before
            // QLabel::paintEvent() opens another on the same widget; Qt allows one active painter
            // per device. The tint goes first so that the text lands on top.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::alpha(colour_, 0.25));
            // A radius of half the height gives fully round ends: a pill 24 px high gets a radius
            // of 12.
            p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        }
        QLabel::paintEvent(e);
    }

private:
    QColor colour_;
};

// The characteristics: 3 columns above 400 px of width, else 2, each cell as high as its
// column's width over the ratio; the sheet scrolls, not the grid.
class IbspInfoGrid : public QWidget {
public:
    // The grid becomes the parent of its cells, so they are freed with it, and places them by hand
    // without a layout. Its height follows from its width, which the size policy and
    // hasHeightForWidth() both announce to the surrounding layout.
    explicit IbspInfoGrid(QList<QWidget*> cells, QWidget* parent = nullptr) : QWidget(parent), cells_(std::move(cells)) {
        setObjectName(QStringLiteral("immoBienInfoGrid"));
        for (QWidget* c : cells_) c->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    int columns() const { return ImmoBienSheetState::columnsFor(width()); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        const int cols = ImmoBienSheetState::columnsFor(w);
        // Division rounded up, so a partly filled last row counts: 7 cells in 3 columns give (7 +
        // 2) / 3 = 3 rows, with 2 gaps between them. No cells give 0 rows, and the max() below
        // then keeps the gap count from going negative.
        const int rows = (int(cells_.size()) + cols - 1) / cols;
        return rows * cellHeight(w, cols) + std::max(0, rows - 1) * kGap;
    }
    QSize sizeHint() const override { return QSize(360, heightForWidth(360)); }
    // The minimum width is 0 so that the grid can follow a narrow sheet, while the minimum height
    // is what the present width needs. The width is raised to 1 for a grid that has no size yet.
    QSize minimumSizeHint() const override { return QSize(0, heightForWidth(std::max(width(), 1))); }

protected:
    void resizeEvent(QResizeEvent*) override {
        // Index i goes to column i % cols and row i / cols. For 3 columns at a width of 424, a
        // cell is (424 - 16) / 3 = 136 px wide, so cell 4 sits in the second column of the second
        // row, at x = 144.
        const int cols = columns();
        const int cw = cellWidth(width(), cols);
        const int ch = cellHeight(width(), cols);
        for (int i = 0; i < cells_.size(); ++i)
            cells_[i]->setGeometry((i % cols) * (cw + kGap), (i / cols) * (ch + kGap), cw, ch);
        // Setting the height triggers another resize from inside this one. The test ends the
        // chain: the wanted height depends on the width alone, so the second pass finds it already
        // in place.
        if (height() != heightForWidth(width())) setFixedHeight(heightForWidth(width()));
    }

private:
    static constexpr int kGap = 8;
    // The gaps are taken off before dividing: 360 px in 2 columns give (360 - 8) / 2 = 176. The
    // floor of 1 keeps a very narrow grid from getting a zero or negative width.
    static int cellWidth(int w, int cols) { return std::max(1, (w - (cols - 1) * kGap) / cols); }
    static int cellHeight(int w, int cols) {
        return int(std::lround(cellWidth(w, cols) / ImmoBienSheetState::cellRatio(cols)));
    }
    QList<QWidget*> cells_;
};

// A photo: the picture in a rounded square, or a grey square with an image icon until it loads
// or when it cannot be had.
class IbspThumb : public QWidget {
public:
    static constexpr int kSide = 88;
    explicit IbspThumb(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("immoBienPhoto"));
        setFixedSize(kSide, kSide);
    }
    // A null image is accepted and simply brings the placeholder back, since painting tests the
    // image itself.
    void setPicture(QImage image) {
        image_ = std::move(image);
        update();
    }
    bool hasPicture() const { return !image_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        p.setClipPath(clip);
        // The placeholder is drawn under the same clip as a picture, so both have the same rounded
        // corners. The icon is centred at (88 - 32) / 2 = 28 px from each side.
        if (image_.isNull()) {
            p.fillRect(rect(), Theme::greyLight);
            const QIcon icon = Icons::icon(QStringLiteral("image"), Theme::slate, 32);
            icon.paint(&p, QRect((kSide - 32) / 2, (kSide - 32) / 2, 32, 32));
            return;
        }
        // The picture is scaled until it covers the square, then centred, and the clip cuts off
        // what sticks out. One of 200 x 100 becomes 176 x 88 and is drawn from x = -44, losing 44
        // px on each side.
        const QImage scaled = image_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawImage(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    }

private:
    QImage image_;
};

// One line whose type shrinks, down to a floor, until the text fits its width: a figure on a
// phone's third of the width.
class IbspFitLabel : public QLabel {
public:
    IbspFitLabel(const QString& text, const QFont& font, QWidget* parent = nullptr) : QLabel(text, parent), base_(font) {
        setFont(font);
        // Ignoring the text's own width lets the layout hand out the room, so a long figure can't
        // widen its tile. The height is fixed from the full-size font, so tiles keep their height
        // when the type shrinks.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(QFontMetrics(font).height());
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        // Each resize starts again from the full-size font, not from the current one, so the type
        // grows back when the label gets wider.
        QFont f = base_;
        const int room = contentsRect().width() - 2;
        // Each turn measures the current size and steps down by one if the text is too wide. From
        // 16 the last step sets 9 without measuring again, so a very long text may still be cut
        // there. A font set in points reports a pixel size of -1, hence the choice of unit here
        // and in the step below.
        for (int px = f.pixelSize() > 0 ? f.pixelSize() : f.pointSize(); px > kFloor; --px) {
            if (QFontMetrics(f).horizontalAdvance(text()) <= room) break;
            if (base_.pixelSize() > 0) f.setPixelSize(px - 1);
            else f.setPointSize(px - 1);
        }
        // The font is set only when it differs, which spares the label a needless new layout on
        // each resize.
        if (f != font()) setFont(f);
    }

private:
    static constexpr int kFloor = 9;
    QFont base_;
};

// A key figure: a white tile bordered and shadowed in its colour, the icon and the value (one
// line) in that colour over the label.
QWidget* ibspKpiTile(const QString& label, const QString& value, const QString& icon, const QColor& colour) {
    Card* c = ImmobilierTheme::card(Theme::alpha(colour, 0.25));
    c->setObjectName(QStringLiteral("immoBienFigure"));
    c->setShadow(Theme::alpha(colour, 0.18), 3, 12);
    auto* v = new QVBoxLayout(c);
    // The padding is added to the card's shadow margins, so the content keeps 10 px of its own on
    // top of the room set aside for the shadow.
    v->setContentsMargins(Card::shadowMargins() + QMargins(10, 10, 10, 10));
    v->setSpacing(4);
    v->addWidget(Icons::label(icon, colour, 20, c));
    HeadingKit::TextStyle vs = ImmobilierTheme::title(16);
    auto* shown = new IbspFitLabel(value, vs.font, c);
    shown->setObjectName(QStringLiteral("immoBienFigureValue"));
    Theme::setTextColor(shown, colour);
    v->addWidget(shown);
    QLabel* l = HeadingKit::label(label, ImmobilierTheme::subtitle(11), c);
    l->setObjectName(QStringLiteral("immoBienFigureLabel"));
    l->setWordWrap(true);
    v->addWidget(l);
    v->addStretch(1);
    return c;
}

// The content needs no parent beforehand: adding it to the card's layout hands it to the card, and
// it is then freed together with the section.
QWidget* ibspSection(const QString& title, const QString& icon, QWidget* content) {
    Card* c = ImmobilierTheme::card();
    c->setObjectName(QStringLiteral("immoBienSection"));
    auto* v = new QVBoxLayout(c);
    v->setContentsMargins(Card::shadowMargins() + QMargins(14, 12, 14, 12));
    v->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(Icons::label(icon, Theme::brand, 20, c));
    head->addWidget(HeadingKit::label(title, ImmobilierTheme::title(15), c), 1);
    v->addLayout(head);
    v->addWidget(content);
    return c;
}

QLabel* ibspWrapped(const QString& text, const HeadingKit::TextStyle& style, QWidget* parent = nullptr) {
    QLabel* l = HeadingKit::label(text, style, parent);
    l->setWordWrap(true);
    return l;
}
}  // namespace

// The panel, header slot and scroll area have to exist before rebuild() fills them, and the
// signals are connected before the tenant read starts so that its result reaches the page. The
// panel sits in no layout; place() gives it its geometry on each resize.
ImmoBienSheetPage::ImmoBienSheetPage(ImmoUiSources sources, const ImmoBienSheetScreen::Args& args, Navigator& nav, QWidget* parent)
    : QWidget(parent),
      sources_(sources),
      nav_(nav),
      shop_(args.shop),
      immeuble_(args.immeuble),
      onChanged_(args.onChanged),
      state_(std::make_shared<ImmoBienSheetState>(sources.immo, args.shop, args.bien, args.immeuble)) {
    setObjectName(QStringLiteral("immoBienSheetPage"));
    Theme::setLook(this, "page");
    setAttribute(Qt::WA_StyledBackground, true);

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("immoBienSheet"));
    Theme::setLook(panel_, "sheetTop");
    panel_->setAttribute(Qt::WA_StyledBackground, true);
    auto* sheet = new QVBoxLayout(panel_);
    sheet->setContentsMargins(0, 0, 0, 0);
    sheet->setSpacing(0);
    sheet->addWidget(HeadingKit::sheetHandle(panel_));
    headerSlot_ = new QVBoxLayout;
    headerSlot_->setContentsMargins(0, 0, 0, 0);
    sheet->addLayout(headerSlot_);
    scroll_ = new QScrollArea(panel_);
    scroll_->setObjectName(QStringLiteral("immoBienSheetScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::setLook(scroll_, "paleBody");
    sheet->addWidget(scroll_, 1);

    connect(state_.get(), &ImmoBienSheetState::changed, this, &ImmoBienSheetPage::rebuild);
    connect(state_.get(), &ImmoBienSheetState::tenantsChanged, this, &ImmoBienSheetPage::rebuildTenantArea);
    rebuild();
    // The tenant list serves only the picker, so it isn't read for a user who can't modify
    // properties; such a user still sees the current tenant's card.
    if (state_->canModifyBiens()) loadTenants();
}

// Used for the first read and for the retry button. The coroutine touches no widget: progress and
// failure show up through the state's signals, which redraw the page, and an error escaping the
// read goes to the log.
void ImmoBienSheetPage::loadTenants() {
    // The state lives on with the read should the sheet close meanwhile.
    runInBackground(
        [](std::shared_ptr<ImmoBienSheetState> st) -> QCoro::Task<void> {
            auto reading = st->loadLocataires();
            co_await reading;
        }(state_),
        logBackgroundFailure(QStringLiteral("property sheet tenants")));
}

ImmoBienSheetPage::~ImmoBienSheetPage() = default;

// Replaces the header and the whole body instead of patching single widgets, so what is shown
// can't lag behind the state. Any pointer into the old body is void afterwards, which is why
// tenantArea_ is set anew here.
void ImmoBienSheetPage::rebuild() {
    // A tenant chosen near the foot of the sheet keeps the sheet where it was.
    const int scrolledTo = scroll_->verticalScrollBar()->value();
    // The header sits outside the scroll area, so it has to be cleared and refilled separately
    // from the body.
    clearLayout(headerSlot_);
    headerSlot_->addWidget(header());

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("immoBienSheetBody"));
    Theme::setLook(body, "paleBody");
    body->setAttribute(Qt::WA_StyledBackground, true);
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(12);
    v->addWidget(figures());

    QList<QWidget*> cells;
    for (const ImmoBienSheetState::InfoItem& item : state_->infoItems()) {
        Card* cell = ImmobilierTheme::card();
        cell->setObjectName(QStringLiteral("immoBienInfo"));
        auto* cv = new QVBoxLayout(cell);
        cv->setContentsMargins(12, 8, 12, 8);
        cv->setSpacing(2);
        // The grid dictates the cell's height, so equal stretches above and below keep the icon,
        // label and value centred in it.
        cv->addStretch(1);
        // An accent colours both icon and value. Without one the icon takes the brand colour and
        // the value keeps the colour of its title style.
        const bool tinted = item.accent != IbspAccent::none;
        const QColor colour = ibspAccent(item.accent, state_->statut());
        auto* head = new QHBoxLayout;
        head->setSpacing(6);
        head->addWidget(Icons::label(item.icon, tinted ? colour : Theme::brand, 16, cell));
        QLabel* label = HeadingKit::label(item.label, ImmobilierTheme::subtitle(11), cell);
        label->setObjectName(QStringLiteral("immoBienInfoLabel"));
        head->addWidget(label, 1);
        cv->addLayout(head);
        auto* value = new LineClampLabel(item.value, 2, cell);
        value->setObjectName(QStringLiteral("immoBienInfoValue"));
        HeadingKit::TextStyle style = ImmobilierTheme::title(14);
        if (tinted) style.color = colour;
        value->setFont(style.font);
        Theme::setTextColor(value, style.color);
        cv->addWidget(value);
        cv->addStretch(1);
        cells << cell;
    }
    auto* grid = new IbspInfoGrid(cells);
    v->addWidget(ibspSection(T("immo_features"), QStringLiteral("category"), grid));

    if (const QString d = state_->description(); !d.isEmpty())
        v->addWidget(ibspSection(T("immo_description"), QStringLiteral("description"), ibspWrapped(d, ImmobilierTheme::subtitle(14))));
    if (const QString where = state_->localisation(); !where.isEmpty())
        v->addWidget(ibspSection(T("immo_location"), QStringLiteral("place"), ibspWrapped(where, ImmobilierTheme::subtitle(14))));

    // The tenant block gets a container and a layout of its own, so tenantsChanged can refresh it
    // without rebuilding the body or moving the scroll position.
    auto* tenant = new QWidget;
    tenant->setObjectName(QStringLiteral("immoBienTenantArea"));
    tenantArea_ = new QVBoxLayout(tenant);
    tenantArea_->setContentsMargins(0, 0, 0, 0);
    tenantArea_->setSpacing(10);
    v->addWidget(ibspSection(T("immo_current_tenant"), QStringLiteral("person"), tenant));
    // This must come after tenantArea_ points to the new layout; otherwise the new section would
    // stay empty and the content would go to the old body.
    rebuildTenantArea();

    if (!state_->bien().images.isEmpty()) v->addWidget(ibspSection(T("immo_photos"), QStringLiteral("image"), photos()));
    // actions() returns null when the user has neither right, and the body then ends without a
    // button block.
    if (QWidget* a = actions()) v->addWidget(a);
    v->addStretch(1);
    // The old body may hold the drop-down whose choice is being answered: deleted later.
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    // The old body had to be taken out first, because setWidget() deletes at once whatever widget
    // the area still holds.
    scroll_->setWidget(body);
    // Once the new body is laid out, which is queued.
    if (scrolledTo > 0)
        QMetaObject::invokeMethod(scroll_, [bar = scroll_->verticalScrollBar(), scrolledTo] { bar->setValue(scrolledTo); }, Qt::QueuedConnection);
}

// Builds a new band on each rebuild, so title, status icon and pill follow a changed property. The
// reference line is left out when empty, which closes the gap instead of leaving a blank row.
QWidget* ImmoBienSheetPage::header() {
    auto* band = new IbspHeaderBand;
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(16, 14, 8, 16);
    row->setSpacing(12);
    const StatutBien statut = state_->statut();
    const QColor colour = ibspStatusColour(statut);
    auto* badge = Icons::label(ibspStatusIcon(statut), Theme::onBrand, 26, band);
    badge->setObjectName(QStringLiteral("immoBienSheetStatusIcon"));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = HeadingKit::label(state_->title(), ImmobilierTheme::title(20), band);
    title->setObjectName(QStringLiteral("immoBienSheetTitle"));
    title->setWordWrap(true);
    Theme::setTextColor(title, Theme::onBrand);
    texts->addWidget(title);
    if (!state_->reference().isEmpty()) {
        QLabel* ref = HeadingKit::label(state_->reference(), ImmobilierTheme::subtitle(12), band);
        ref->setObjectName(QStringLiteral("immoBienSheetReference"));
        Theme::setTextColor(ref, Theme::alpha(Theme::onBrand, 0.8));
        texts->addWidget(ref);
    }
    // The detail is held to two lines so that a long one can't push the fixed header down over the
    // scrolling body.
    auto* detail = new LineClampLabel(state_->detailLine(), 2, band);
    detail->setObjectName(QStringLiteral("immoBienSheetDetail"));
    detail->setFont(ImmobilierTheme::subtitle(13).font);
    Theme::setTextColor(detail, Theme::alpha(Theme::onBrand, 0.9));
    texts->addWidget(detail);
    auto* pill = new IbspStatusPill(state_->statutLabel(), colour, band);
    texts->addSpacing(4);
    texts->addWidget(pill, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
    auto* close = new QToolButton(band);
    close->setObjectName(QStringLiteral("immoBienSheetClose"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setIcon(Icons::icon(QStringLiteral("close"), Theme::onBrand, 22));
    connect(close, &QToolButton::clicked, this, &ImmoBienSheetPage::closeSheet);
    row->addWidget(close, 0, Qt::AlignTop);
    return band;
}

QWidget* ImmoBienSheetPage::figures() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("immoBienFigures"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    // The equal stretch factors share the row evenly between the tiles, however many the state
    // returns. The values shrink their type to fit the share they get.
    for (const ImmoBienSheetState::Figure& f : state_->figures())
        h->addWidget(ibspKpiTile(f.label, f.value, f.icon, ibspAccent(f.accent, state_->statut())), 1);
    return row;
}

// Without a tenant a plain line of text is returned instead of a card, so the caller gets a widget
// in both cases and needs no null check.
QWidget* ImmoBienSheetPage::tenantCard() {
    const std::optional<ImmoBienSheetState::Tenant> t = state_->tenant();
    if (!t) {
        QLabel* none = HeadingKit::label(T("immo_no_tenant_assigned"), ImmobilierTheme::subtitle(14));
        none->setObjectName(QStringLiteral("immoBienNoTenant"));
        return none;
    }
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("immoBienTenant"));
    Theme::setLook(card, "paleCard");
    card->setAttribute(Qt::WA_StyledBackground, true);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    auto* avatar = new QLabel(t->initial, card);
    avatar->setObjectName(QStringLiteral("immoBienTenantAvatar"));
    Theme::setLook(avatar, "avatar");
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(44, 44);
    row->addWidget(avatar, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* name = ibspWrapped(t->name, ImmobilierTheme::title(15), card);
    name->setObjectName(QStringLiteral("immoBienTenantName"));
    texts->addWidget(name);
    // Each pair ties an icon to its text, and an empty text drops the whole line, icon included. A
    // further contact detail needs only one more pair here.
    for (const auto& [icon, line] : {std::pair{QStringLiteral("phone"), t->telephone}, std::pair{QStringLiteral("email"), t->email}}) {
        if (line.isEmpty()) continue;
        auto* l = new QHBoxLayout;
        l->setSpacing(6);
        l->addWidget(Icons::label(icon, Theme::slate, 16, card));
        l->addWidget(ibspWrapped(line, ImmobilierTheme::subtitle(13), card), 1);
        texts->addLayout(l);
    }
    row->addLayout(texts, 1);
    return card;
}

// Runs in two parts: the tenant's card comes first for everyone, then what the load stage calls
// for, if the user may modify properties. Only a finished load gets past the switch to the picker;
// the other stages return from within it.
void ImmoBienSheetPage::rebuildTenantArea() {
    if (!tenantArea_) return;
    clearLayout(tenantArea_);
    tenantArea_->addWidget(tenantCard());
    if (!state_->canModifyBiens()) return;
    using Load = ImmoBienSheetState::TenantsLoad;
    switch (state_->tenantsLoad()) {
    // Idle looks the same as loading because the constructor draws the sheet just before it starts
    // the read.
    case Load::idle:
    case Load::loading: {
        auto* spinner = new Spinner(20, 2, Theme::brand);
        spinner->setObjectName(QStringLiteral("immoBienTenantsLoading"));
        tenantArea_->addWidget(spinner, 0, Qt::AlignLeft);
        return;
    }
    case Load::failed: {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("immoBienTenantsError"));
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(6);
        QLabel* msg = ibspWrapped(AppTranslations::trParams(QStringLiteral("immo_tenants_load_failed"), {{QStringLiteral("why"), state_->tenantsError()}}),
                                  ImmobilierTheme::subtitle(13, Theme::errorRed), box);
        l->addWidget(msg);
        auto* retry = new QPushButton(Icons::icon(QStringLiteral("refresh"), Theme::brand, 18), T("retry"), box);
        retry->setObjectName(QStringLiteral("immoBienTenantsRetry"));
        Theme::setLook(retry, "link");
        retry->setCursor(Qt::PointingHandCursor);
        connect(retry, &QPushButton::clicked, this, [this] { loadTenants(); });
        l->addWidget(retry, 0, Qt::AlignLeft);
        tenantArea_->addWidget(box);
        return;
    }
    case Load::loaded: break;
    }
    if (!state_->showsTenantPicker()) return;
    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("immoBienTenantPicker"));
    Theme::setLook(combo, "module");
    combo->setPlaceholderText(T("immo_assign_tenant"));
    combo->addItems(state_->tenantChoices());
    // The entries must be in before the index is set, since an index has to exist in the list to
    // be selected. An index of -1 selects nothing and lets the placeholder show.
    combo->setCurrentIndex(state_->currentTenantChoice());
    combo->setCursor(Qt::PointingHandCursor);
    // activated fires only for a choice made by the user. Listening to currentIndexChanged instead
    // would make the setCurrentIndex() above count as a choice on each redraw and start an
    // assignment.
    connect(combo, &QComboBox::activated, this, [this](int i) { chooseTenant(i); });
    auto* box = new FieldBox(T("immo_assign_tenant"), combo, FieldBox::Look::Module);
    box->setObjectName(QStringLiteral("immoBienTenantPickerBox"));
    tenantArea_->addWidget(box);
}

QWidget* ImmoBienSheetPage::photos() {
    auto* strip = new QScrollArea;
    strip->setObjectName(QStringLiteral("immoBienPhotos"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip is 88 + 14 = 102 px high: the tiles, plus space below them where the horizontal
    // scroll bar can appear.
    strip->setFixedHeight(IbspThumb::kSide + 14);
    auto* row = new QWidget;
    Theme::setLook(row, "clear");
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    ProduitImageLoader* images = &sources_.images;
    for (const QString& url : state_->bien().images) {
        auto* thumb = new IbspThumb(row);
        h->addWidget(thumb);
        QPointer<QWidget> guard(thumb);
        // Each picture loads in its own coroutine, so the tiles fill in whatever order the loads
        // finish and a slow one doesn't hold up the rest. A load that yields nothing leaves the
        // placeholder.
        runInBackground([](ProduitImageLoader* loader, QString address, QPointer<QWidget> target) -> QCoro::Task<void> {
            // The thumbnail is asked for at twice the tile's side, 176 px, and is scaled to the
            // tile when painted.
            auto loading = loader->thumbnail(address, IbspThumb::kSide * 2);
            const std::optional<QImage> picture = co_await loading;
            // The guard is null if a rebuild or a close has deleted the tile meanwhile. The static
            // cast holds because only an IbspThumb is passed in; qobject_cast would need the
            // Q_OBJECT macro, which that class doesn't have.
            if (picture && target) static_cast<IbspThumb*>(target.data())->setPicture(*picture);
        }(images, url, guard));
    }
    h->addStretch(1);
    strip->setWidget(row);
    return strip;
}

// The two rights are independent, so the block can hold one button or both. Null rather than an
// empty box is returned when neither applies, which saves the body a blank gap.
QWidget* ImmoBienSheetPage::actions() {
    const bool contrat = state_->canModifyContrats();
    const bool edit = state_->canModifyBiens();
    if (!contrat && !edit) return nullptr;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("immoBienActions"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 4, 0, 0);
    v->setSpacing(10);
    if (contrat) {
        PrimaryButton* create = PrimaryButton::make(T("immo_create_lease"), [this] { createContrat(); });
        create->setObjectName(QStringLiteral("immoBienCreerContrat"));
        v->addWidget(create);
    }
    if (edit) {
        auto* modify = new QPushButton(Icons::icon(QStringLiteral("edit"), Theme::brand, 18), T("immo_edit_property"), box);
        modify->setObjectName(QStringLiteral("immoBienModifier"));
        Theme::setLook(modify, "secondary");
        modify->setMinimumHeight(48);
        modify->setCursor(Qt::PointingHandCursor);
        connect(modify, &QPushButton::clicked, this, [this] { editBien(); });
        v->addWidget(modify);
    }
    return box;
}

// Takes the picker's index and leaves it to the state to map it to a tenant, so the entries must
// keep the order of tenantChoices(). Nothing is redrawn here after a success: the page redraws on
// the state's signals.
void ImmoBienSheetPage::chooseTenant(int choice) {
    QPointer<ImmoBienSheetPage> self(this);
    // The state lives on with the choice should the sheet close meanwhile.
    runInBackground([](QPointer<ImmoBienSheetPage> page, std::shared_ptr<ImmoBienSheetState> st, ToastCenter* toasts,
                       int entry) -> QCoro::Task<void> {
        MakeForm::waitWidget(true);
        auto choosing = st->assignerLocataire(entry);
        const ImmoBienSheetState::Outcome outcome = co_await choosing;
        // The overlay goes down before the page is tested, so it is removed even if the sheet was
        // closed during the wait. A closed sheet then ends the matter without a toast.
        MakeForm::waitWidget(false);
        if (!page) co_return;
        switch (outcome.kind) {
        case ImmoBienSheetState::Outcome::Kind::gone: co_return;
        case ImmoBienSheetState::Outcome::Kind::failed:
            MakeForm::errorMessage(*toasts, outcome.message, outcome.title);
            // The drop-down shows the tenant still stored.
            page->rebuildTenantArea();
            co_return;
        case ImmoBienSheetState::Outcome::Kind::updated:
            // The opener is told before the toast is shown. The callback is optional, hence the
            // test.
            if (page->onChanged_) page->onChanged_();
            MakeForm::successMessage(*toasts, outcome.message, outcome.title);
            co_return;
        }
    }(self, state_, &sources_.toasts, choice));
}

void ImmoBienSheetPage::createContrat() {
    // Everything needed later is copied out of the page before it closes, since the page may be
    // destroyed while the form is open. The coroutine gets these copies and no pointer to the
    // page; the navigator is passed by reference and must outlive the form.
    Navigator& nav = nav_;
    ImmoContratFormScreen::Args args{shop_, std::nullopt, state_->bien()};
    std::function<void()> changed = onChanged_;
    closeSheet();
    runInBackground([](Navigator& n, ImmoContratFormScreen::Args a, std::function<void()> onChanged) -> QCoro::Task<void> {
        auto opening = n.open<ImmoContratFormScreen>(std::move(a));
        const std::optional<bool> saved = co_await opening;
        // There are three results to tell apart: no answer at all, false, and true. Only true
        // means a saved lease and is passed on to the opener.
        if (saved && *saved && onChanged) onChanged();
    }(nav, std::move(args), std::move(changed)));
}

// Follows the same order as createContrat(): copy, close, then open. The building is handed on as
// well, because its presence is what makes the form show a unit rather than a stand-alone
// property.
void ImmoBienSheetPage::editBien() {
    Navigator& nav = nav_;
    ImmoBienFormScreen::Args args{shop_, state_->bien(), immeuble_};
    std::function<void()> changed = onChanged_;
    closeSheet();
    runInBackground([](Navigator& n, ImmoBienFormScreen::Args a, std::function<void()> onChanged) -> QCoro::Task<void> {
        auto opening = n.open<ImmoBienFormScreen>(std::move(a));
        const std::optional<bool> saved = co_await opening;
        if (saved && *saved && onChanged) onChanged();
    }(nav, std::move(args), std::move(changed)));
}

void ImmoBienSheetPage::closeSheet() {
    // Several paths lead here: the close button, a press on the veil and both form buttons. The
    // flag lets the first one through, so a quick second press can't send the navigator back twice
    // and leave the screen underneath.
    if (closing_) return;
    closing_ = true;
    nav_.back();
}

void ImmoBienSheetPage::place() {
    // On a wide page the panel is capped at the maximum width and centred; on a narrow one it
    // takes the full width. Its top is the page height less its own, so its lower edge always
    // rests on the bottom of the page.
    const int w = std::min(width(), BottomSheet::maxPanelWidth);
    const int h = int(std::lround(height() * kHeightFactor));
    panel_->setGeometry((width() - w) / 2, height() - h, w, h);
}

void ImmoBienSheetPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

// A press that no child of the panel accepts travels up to this page too, so the position has to
// be tested: only one outside the panel closes the sheet.
void ImmoBienSheetPage::mousePressEvent(QMouseEvent* event) {
    // The veil above the sheet closes it, as a tap outside a sheet does.
    if (!panel_->geometry().contains(event->position().toPoint())) {
        closeSheet();
        return;
    }
    QWidget::mousePressEvent(event);
}

// The answer parameter is left unnamed because this sheet gives its caller no result; changes are
// reported through the onChanged callback in args.
void registerImmoBienSheetScreen(ImmoUiSources sources) {
    ScreenPages<ImmoBienSheetScreen>::add(
        [sources](const ImmoBienSheetScreen::Args& args, Navigator& nav, ScreenPages<ImmoBienSheetScreen>::Answer) -> QWidget* {
            return new ImmoBienSheetPage(sources, args, nav);
        });
}
