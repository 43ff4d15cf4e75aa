/*
 * Shows one building with its figures, filters and units, either as cards or as table rows. The
 * state object holds the data, the filters and the layout choice; widgets only report to it, and
 * its change signal makes build() empty three lasting layouts and fill them again. The units are
 * painted by a delegate from the state's row model, in a list that grows to its full height so
 * that the page scrolls as one. Resizing and showing rebuild only when the layout would differ.
 * Forms and sheets open through the navigator, and coroutines wait for their answers.
 */
#include "real_estate/ui/immo_immeuble_page.h"

#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "foundation/firestore_index_debug.h"
#include "foundation/navigator.h"
#include "foundation/offline_safe.h"
#include "real_estate/immo_shown_label.h"
#include "real_estate/immo_screens.h"
#include "real_estate/ui/immeuble_card_delegate.h"
#include "real_estate/ui/immobilier_theme.h"
#include "ui/clear_layout.h"
#include "ui/firestore_index_dialog.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/module_page_ui.h"
#include "ui/pos_table_ui.h"
#include "ui/surfaces.h"
#include "ui/theme.h"
#include "ui/theme_figure_colours.h"
#include "ui/view_mode_toggle.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
namespace IipU = ImmoUniteCard;
using IipRows = ImmoImmeubleState::Rows;

// The widths 3, 1, 3, 1, 2, 2 are repeated in paintRow(); both must change together, or the cells
// no longer stand under their headings.
QList<ListPageViews::TableColumn> iipColumns() {
    return {{ImmoShownLabel::of(QStringLiteral("Appartement")), 3},
            {T("immo_floor"), 1, Qt::AlignCenter},
            {T("immo_terme_locataire"), 3},
            {T("immo_rooms"), 1, Qt::AlignCenter},
            {T("immo_label_loyer"), 2, Qt::AlignRight},
            {T("status"), 2, Qt::AlignCenter}};
}

// Draws a single line and shortens it with an ellipsis when it is wider than the rectangle, so
// callers limit a text simply by the width they pass.
void iipText(QPainter& p, const QRect& r, const QString& text, const QFont& f, const QColor& c, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, a, QFontMetrics(f).elidedText(text, Qt::ElideRight, r.width()));
}

// Icons are characters of the icon font, so a glyph is drawn as centred text, with its size in
// pixels.
void iipGlyph(QPainter& p, const QRect& r, const QString& icon, const QColor& color, int size) {
    QFont f(Theme::iconFamily());
    f.setPixelSize(size);
    p.setFont(f);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, Icons::glyph(icon));
}

// Only the position and height of the given rectangle count: the width is the text's plus 20, so a
// text of 45 pixels gives a pill of 65. The real rectangle is returned so that a caller can draw
// on from its right edge.
QRect iipPill(QPainter& p, const QRect& at, const QString& text, const QColor& colour, bool filled = false) {
    const QFont f = Theme::font(11, 700);
    const QRect pill(at.left(), at.top(), QFontMetrics(f).horizontalAdvance(text) + 20, at.height());
    p.setPen(Qt::NoPen);
    p.setBrush(filled ? colour : Theme::alpha(colour, 0.12));
    p.drawRoundedRect(QRectF(pill), pill.height() / 2.0, pill.height() / 2.0);
    iipText(p, pill, text, f, filled ? Theme::onBrand : colour, Qt::AlignCenter);
    return pill;
}

// A building's rows: a floor's heading, a unit's card or a unit's table row.
class IipUniteDelegate : public QStyledItemDelegate {
public:
    // The layout is fixed for the delegate's lifetime; build() makes a new list and delegate to
    // show the other one.
    IipUniteDelegate(bool table, QObject* parent) : QStyledItemDelegate(parent), table_(table) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int w = option.rect.width();
        if (index.data(IipRows::HeadingRole).toBool()) return QSize(w, 40);
        return QSize(w, table_ ? 64 : 128);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QPainter& p = *painter;
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        if (index.data(IipRows::HeadingRole).toBool()) {
            // The width of 0 is deliberate, as the pill measures itself; the line then starts 8
            // pixels after the rectangle it returns.
            const QRect pill = iipPill(p, QRect(r.left() + 4, r.center().y() - 12, 0, 24), index.data().toString(), Theme::brand, true);
            p.setPen(QPen(Theme::alpha(Theme::brand, 0.25), 1));
            p.drawLine(QPoint(pill.right() + 8, r.center().y()), QPoint(r.right() - 4, r.center().y()));
        } else if (table_) {
            paintRow(p, r, index, option.state & QStyle::State_MouseOver);
        } else {
            paintCard(p, r, index, option.state & QStyle::State_MouseOver);
        }
        p.restore();
    }

private:
    // Works from the outside in: status and tile take fixed places at the edges, and the texts
    // between them get what is left and are shortened to it.
    void paintCard(QPainter& p, const QRect& r, const QModelIndex& index, bool hovered) const {
        const QVariantMap c = index.data(IipRows::CardRole).toMap();
        // The stored status chooses the colour and the glyph, and only its label is translated.
        // Comparing the shown label instead would fail in any other language.
        const QString stored = c.value(IipU::statut).toString();
        const QColor colour = immoStatutColour(stored);
        const QString statut = ImmoShownLabel::of(stored);
        const QRect card = r.adjusted(2, 6, -2, -6);
        p.setPen(QPen(Theme::alpha(colour, 0.15), 1.5));
        p.setBrush(hovered ? QColor(Qt::white).darker(102) : QColor(Qt::white));
        p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        const QRect in = card.adjusted(14, 12, -14, -12);
        const QRect tile(in.left(), in.top(), 40, 40);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(colour, 0.12));
        p.drawRoundedRect(QRectF(tile), 10, 10);
        iipGlyph(p, tile, stored == QStringLiteral("Occupé") ? QStringLiteral("person") : QStringLiteral("apartment"), colour, 22);
        const QFont sf = Theme::font(12, 600);
        const int statusWidth = QFontMetrics(sf).horizontalAdvance(statut) + 24;
        // QRect's right edge is its last pixel, hence the 1: with the edge at 300 and a width of
        // 80 the left is 221, and the badge ends on 300 again.
        const QRect status(in.right() - statusWidth + 1, in.top() + 8, statusWidth, 24);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::alpha(colour, 0.12));
        p.drawRoundedRect(QRectF(status), 12, 12);
        iipText(p, status, statut, sf, colour, Qt::AlignCenter);
        const int left = tile.right() + 12;
        const QString floorPill = c.value(IipU::etagePill).toString();
        const QFont tf = Theme::font(16, 700);
        // The 28 is the pill's own 20 of padding plus the gap of 8 before it. The font must be the
        // one iipPill() measures with, or the reserved room is wrong.
        const int pillRoom = floorPill.isEmpty() ? 0 : QFontMetrics(Theme::font(11, 700)).horizontalAdvance(floorPill) + 28;
        // The label takes its natural width or, if less, the room left before the status. With
        // left at 67, the status at 300 and 58 kept for the pill, 165 remain; a label of 200 is
        // shortened to that, and the pill covers 240 to 289, 10 pixels short of the status.
        const int labelWidth = std::min(QFontMetrics(tf).horizontalAdvance(c.value(IipU::libelle).toString()) + 6, status.left() - 10 - left - pillRoom);
        iipText(p, QRect(left, in.top(), std::max(0, labelWidth), 22), c.value(IipU::libelle).toString(), tf, Theme::darkText);
        if (!floorPill.isEmpty()) iipPill(p, QRect(left + labelWidth + 8, in.top() + 2, 0, 18), floorPill, Theme::figureColours().notice);
        iipText(p, QRect(left, in.top() + 22, status.left() - 10 - left, 18), c.value(IipU::reference).toString(), Theme::font(12, 500),
                Theme::slate);
        // The tenant, the rooms and the area.
        const int y2 = in.top() + 50;
        iipGlyph(p, QRect(in.left(), y2, 18, 20), QStringLiteral("person"), Theme::slate, 16);
        const QString tenant = c.value(IipU::locataire).toString();
        // The rooms and area are measured first and keep their full width at the right; the
        // tenant's name gets the rest and is the one shortened. The count is passed as a number so
        // that the wording can follow it.
        const QString rest = CountText::trParams(QStringLiteral("immo_rooms_area"), QStringLiteral("pieces"), c.value(IipU::pieces).toLongLong(),
                                                 {{QStringLiteral("surface"), c.value(IipU::superficie).toString()}});
        const int restWidth = QFontMetrics(Theme::font(13, 500)).horizontalAdvance(rest) + 8;
        iipText(p, QRect(in.left() + 22, y2, in.width() - 22 - restWidth - 8, 20), tenant.isEmpty() ? T("immo_no_tenant") : tenant,
                Theme::font(13, tenant.isEmpty() ? 500 : 600), tenant.isEmpty() ? Theme::mutedText : Theme::slateDark);
        iipText(p, QRect(in.right() - restWidth + 1, y2, restWidth, 20), rest, Theme::font(13, 500), Theme::slate, Qt::AlignRight | Qt::AlignVCenter);
        // The rent, the charges and the chevron.
        const int y3 = in.bottom() - 21;
        const QFont mf = Theme::font(15, 800);
        const QString loyer = c.value(IipU::loyer).toString();
        const int loyerWidth = QFontMetrics(mf).horizontalAdvance(loyer) + 6;
        // The 30 pixels held back are for the chevron: 22 for its box and 8 of gap. The charges
        // follow the rent and are shortened to what remains before the same gap.
        iipText(p, QRect(in.left(), y3, std::min(loyerWidth, in.width() - 30), 22), loyer, mf, Theme::brand);
        const QString charges = c.value(IipU::charges).toString();
        if (!charges.isEmpty())
            iipText(p, QRect(in.left() + loyerWidth + 8, y3, in.width() - loyerWidth - 8 - 30, 22), charges, Theme::font(12, 500), Theme::slate);
        iipGlyph(p, QRect(in.right() - 22, y3, 22, 22), QStringLiteral("chevron_right"), Theme::slate, 20);
    }

    // Draws the same unit data as the card, but in fixed columns; the label and reference share
    // the first one, above and below the row's middle.
    void paintRow(QPainter& p, const QRect& r, const QModelIndex& index, bool hovered) const {
        const QVariantMap c = index.data(IipRows::CardRole).toMap();
        // The background depends on the model's row number, in which floor headings count too.
        p.fillRect(r, hovered ? Theme::pageBackground : PosTableUi::rowBackground(index.row()));
        p.setPen(PosTableUi::rule);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        const QList<QRect> col = PosTableUi::tableColumns(r, {3, 1, 3, 1, 2, 2});
        iipText(p, QRect(col[0].left(), r.center().y() - 19, col[0].width(), 20), c.value(IipU::libelle).toString(), Theme::font(14, 600),
                PosTableUi::cellText);
        iipText(p, QRect(col[0].left(), r.center().y() + 1, col[0].width(), 18), c.value(IipU::reference).toString(), Theme::font(12, 500),
                Theme::slate);
        iipText(p, col[1], c.value(IipU::etage).toString(), Theme::font(14, 500), PosTableUi::cellText, Qt::AlignCenter);
        const QString tenant = c.value(IipU::locataire).toString();
        iipText(p, col[2], tenant.isEmpty() ? QStringLiteral("—") : tenant, Theme::font(14, 500),
                tenant.isEmpty() ? PosTableUi::emptyCellText : PosTableUi::cellText);
        iipText(p, col[3], c.value(IipU::pieces).toString(), Theme::font(14, 500), PosTableUi::cellText, Qt::AlignCenter);
        iipText(p, col[4], c.value(IipU::loyer).toString(), Theme::font(14, 700), Theme::brand, Qt::AlignRight | Qt::AlignVCenter);
        const QString statut = c.value(IipU::statut).toString();
        PosTableUi::paintStatusBadge(p, col[5], ImmoShownLabel::of(statut), immoStatutColour(statut), Qt::AlignCenter);
    }

    bool table_;
};

// A list as tall as its rows: the page scrolls as a whole.
class IipFitList : public QListView {
public:
    // Adds up the delegate's row heights and leaves 88 pixels free below the last row. One heading
    // and two cards give 40 + 256 + 88 = 384. The model is tested because a layout may ask for the
    // size before one is set.
    QSize sizeHint() const override {
        int h = 0;
        for (int i = 0; model() && i < model()->rowCount(); ++i) h += sizeHintForRow(i);
        return QSize(QListView::sizeHint().width(), h + 88);
    }
    // With the minimum equal to the wanted height, the layout cannot squeeze the list. Its own
    // scroll bars are off, so the surrounding area has to do the scrolling.
    QSize minimumSizeHint() const override { return sizeHint(); }
};
}  // namespace

// Creates what lasts as long as the page: state, bar, search panel, floating button and the three
// layouts that build() refills. The state comes first because the toggle and the rights are read
// from it.
ImmoImmeublePage::ImmoImmeublePage(ImmoUiSources sources, const ImmoImmeublePageArgs& args, Navigator& nav, QWidget* parent)
    : QWidget(parent), sources_(sources), nav_(nav), addAtOnce_(args.ajouterAppartement) {
    setObjectName(QStringLiteral("immoImmeublePage"));
    Theme::setLook(this, "page");
    setAttribute(Qt::WA_StyledBackground, true);
    state_ = new ImmoImmeubleState(sources.immo, sources.store, args.shop, args.immeuble, this);
    toggle_ = new ViewModeToggle(state_->tableView());
    toggle_->setObjectName(QStringLiteral("immoImmeubleToggle"));
    // The toggle does not decide anything: its click goes to the state, and the state's layout
    // signal below sets the toggle to the result.
    connect(toggle_, &ViewModeToggle::flipped, this, [this](bool) { state_->toggleLayout(); });
    QList<QWidget*> actions{toggle_};
    if (state_->canModify()) {
        edit_ = new QToolButton;
        edit_->setObjectName(QStringLiteral("immoImmeubleEdit"));
        edit_->setAutoRaise(true);
        edit_->setIconSize(QSize(24, 24));
        edit_->setFixedSize(44, 44);
        edit_->setCursor(Qt::PointingHandCursor);
        Theme::setLook(edit_, "barIcon");
        edit_->setIcon(Icons::icon(QStringLiteral("edit"), Theme::onBrand, 24));
        edit_->setToolTip(T("immo_building_edit"));
        connect(edit_, &QToolButton::clicked, this, &ImmoImmeublePage::editImmeuble);
        actions << edit_;
    }
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* bar = new ImmoAppBar(nav, args.immeuble.nom, args.immeuble.reference, actions, nullptr, this);
    bar->setObjectName(QStringLiteral("immoImmeubleBar"));
    v->addWidget(bar);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("immoImmeubleScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* host = new QWidget;
    auto* content = new QVBoxLayout(host);
    content->setContentsMargins(12, 12, 12, 0);
    content->setSpacing(12);
    header_ = new QVBoxLayout;
    header_->setContentsMargins(0, 0, 0, 0);
    header_->setSpacing(12);
    content->addLayout(header_);
    // The search field lives as long as the page: drawing the rest again keeps what is typed.
    auto* filters = new QWidget;
    filters_ = new QVBoxLayout(filters);
    filters_->setContentsMargins(0, 0, 0, 0);
    filters_->setSpacing(8);
    QLineEdit* search = nullptr;
    // The panel hands out its search field through the last argument; it is needed only for its
    // object name, so a null is tolerated.
    panel_ = ImmoKit::filterPanel(T("immo_search_apartment"), [this](const QString& t) { state_->setSearchText(t); }, filters,
                                  &search);
    if (search) search->setObjectName(QStringLiteral("immoImmeubleSearch"));
    content->addWidget(panel_);
    units_ = new QVBoxLayout;
    units_->setContentsMargins(0, 0, 0, 0);
    content->addLayout(units_, 1);
    scroll->setWidget(host);
    v->addWidget(scroll, 1);
    // The floating button is a child of the page and not of the scrolled content, so it stays put
    // while the units move. Without the right to modify it stays null, which is why each later use
    // tests it.
    if (state_->canModify()) {
        fab_ = ImmoKit::fab(T("immo_add_apartment"), [this] { ajouterAppartement(); });
        fab_->setParent(this);
        fab_->setObjectName(QStringLiteral("immoImmeubleAdd"));
    }
    // The bar is not part of what build() redraws, so an edited name or reference has to be
    // written into it here. The captured bar is a child of this page, and the connection ends with
    // the page.
    connect(state_, &ImmoImmeubleState::changed, this, [this, bar] {
        bar->titleLabel()->setText(state_->immeuble().nom);
        if (bar->subtitleLabel()) bar->subtitleLabel()->setText(state_->immeuble().reference);
        build();
    });
    connect(state_, &ImmoImmeubleState::layoutChanged, this, [this] { toggle_->setTable(state_->tableView()); });
    build();
    // Asked once, in the constructor, so later rebuilds cannot open the form again.
    if (state_->opensNewUnitAtOnce(addAtOnce_)) {
        // After the first frame, as the page is shown.
        QPointer<ImmoImmeublePage> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->ajouterAppartement();
        });
    }
}

ImmoImmeublePage::~ImmoImmeublePage() = default;

// Judged by the window and not by the page's own width, so the answer can change once the page is
// placed in its window.
bool ImmoImmeublePage::mobile() const { return ListPageViews::windowIsMobile(this); }

// Redraws everything below the bar from the state. The search panel is only shown or hidden, never
// rebuilt. Loading and failure return early with a single widget in the units' place; the header
// and filters are filled only when the data is ready.
void ImmoImmeublePage::build() {
    const bool phone = mobile();
    // Remembered so that resizeEvent() and showEvent() can tell whether the present widgets still
    // suit the window.
    builtMobile_ = phone;
    // A page not yet placed has no window's size: only a shown phone's build falls back to cards.
    if (isVisible()) state_->noteBuild(phone);
    toggle_->followLayout(phone);
    toggle_->setTable(state_->tableView());
    clearLayout(header_);
    clearLayout(filters_);
    clearLayout(units_);
    // The list has just been cleared away with its layout. Resetting the pointer before the early
    // returns keeps a sheet's late callback from using it.
    list_ = nullptr;
    panel_->setVisible(state_->status() == ImmoImmeubleState::Status::ready);
    if (state_->status() == ImmoImmeubleState::Status::loading) {
        auto* spinner = new QProgressBar;
        spinner->setObjectName(QStringLiteral("immoImmeubleLoading"));
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedWidth(120);
        units_->addStretch(1);
        units_->addWidget(spinner, 0, Qt::AlignHCenter);
        units_->addStretch(1);
        return;
    }
    if (state_->status() == ImmoImmeubleState::Status::failed) {
        auto* error = new QLabel(T("immo_biens_error"));
        error->setObjectName(QStringLiteral("immoImmeubleError"));
        error->setWordWrap(true);
        error->setAlignment(Qt::AlignCenter);
        units_->addStretch(1);
        units_->addWidget(error);
        units_->addStretch(1);
        showIndexErrors();
        return;
    }
    const BienImmobilier& b = state_->immeuble();
    // The header: the building, its three figures and its occupancy.
    auto* refPill = new QLabel(b.reference);
    refPill->setObjectName(QStringLiteral("immoImmeubleReference"));
    header_->addWidget(new ImmoHeroHeader(b.nom, b.adresseComplete(), refPill, phone));
    const Theme::FigureColours& f = Theme::figureColours();
    auto* metrics = new QWidget;
    metrics->setObjectName(QStringLiteral("immoImmeubleMetrics"));
    // The 24 are the content's side margins of 12 each, so the three figures stand side by side
    // from a page width of 544 and one below another at 543. The page's width is used because the
    // new widgets have none yet. resizeEvent() repeats this expression and must match it.
    builtWide_ = width() - 24 >= 520;
    QBoxLayout* m = builtWide_ ? static_cast<QBoxLayout*>(new QHBoxLayout(metrics)) : new QVBoxLayout(metrics);
    m->setContentsMargins(0, 0, 0, 0);
    m->setSpacing(12);
    m->addWidget(new ImmoMetricCard(T("immo_occupied_plural"), QString::number(state_->occupiedCount()), QStringLiteral("person"), f.goodRate), 1);
    m->addWidget(new ImmoMetricCard(T("immo_vacant_plural"), QString::number(state_->vacantCount()), QStringLiteral("person_off"), f.lowRate), 1);
    m->addWidget(new ImmoMetricCard(T("immo_income_month"), state_->money(state_->monthlyIncome()), QStringLiteral("payments"), f.notice),
                 1);
    header_->addWidget(metrics);
    Card* occupancy = ImmobilierTheme::card();
    occupancy->setObjectName(QStringLiteral("immoImmeubleOccupancy"));
    auto* o = new QVBoxLayout(occupancy);
    o->setContentsMargins(Card::shadowMargins() + QMargins(16, 12, 16, 12));
    o->addWidget(new ImmoOccupancyBar(state_->occupiedCount(), state_->occupancyTotal(), occupancy));
    header_->addWidget(occupancy);

    // The filters: the search, the floors, the status.
    QVBoxLayout* fl = filters_;
    auto* chips = new QWidget;
    auto* row = new QHBoxLayout(chips);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // No floor chosen means all floors, so this chip is the selected one whenever the state holds
    // no floor, and a tap on it clears the filter.
    row->addWidget(ImmoKit::filterChip(T("immo_all_floors"), !state_->floor(), [this] { state_->setFloor(std::nullopt); }));
    for (const qint64 floor : state_->floors())
        row->addWidget(ImmoKit::filterChip(AppTranslations::trParams(QStringLiteral("immo_floor_n"), {{QStringLiteral("n"), QString::number(floor)}}), state_->floor() == floor, [this, floor] { state_->setFloor(floor); }));
    row->addStretch(1);
    auto* chipScroll = new QScrollArea;
    chipScroll->setObjectName(QStringLiteral("immoImmeubleFloors"));
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setWidget(chips);
    // The strip keeps a fixed height, 14 pixels more than the chips, to leave room for the
    // horizontal scroll bar that comes up when there are many floors.
    chipScroll->setFixedHeight(chips->sizeHint().height() + 14);
    fl->addWidget(chipScroll);
    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("immoImmeubleStatut"));
    // Each entry shows a translated label but carries the stored status as its data, and only the
    // data reaches the filter. The empty data of this first entry stands for no filter.
    combo->addItem(T("immo_label_tous"), QString());
    for (const QString& value : {QStringLiteral("Occupé"), QStringLiteral("Vacant"), QStringLiteral("En Maintenance"), QStringLiteral("Hors Service")})
        combo->addItem(ImmoShownLabel::of(value), value);
    // findData() gives -1 for a status that is not in the list, and the maximum turns that into
    // the first entry, all statuses.
    combo->setCurrentIndex(std::max(0, combo->findData(state_->statut().value_or(QString()))));
    // This signal comes only from a user's choice, so setting the index from code during a rebuild
    // does not set the filter again.
    connect(combo, &QComboBox::activated, this, [this, combo](int i) {
        const QString s = combo->itemData(i).toString();
        state_->setStatut(s.isEmpty() ? std::nullopt : std::optional<QString>(s));
    });
    auto* statutRow = new QHBoxLayout;
    statutRow->addWidget(new QLabel(T("status")));
    statutRow->addWidget(combo, 1);
    fl->addLayout(statutRow);

    // The units.
    if (state_->units().empty()) {
        QPushButton* add = nullptr;
        if (state_->canModify()) {
            add = new QPushButton(T("immo_add_apartment"));
            add->setObjectName(QStringLiteral("immoImmeubleEmptyAdd"));
            Theme::setLook(add, "primary");
            connect(add, &QPushButton::clicked, this, &ImmoImmeublePage::ajouterAppartement);
        }
        units_->addWidget(ImmoKit::emptyState(QStringLiteral("apartment"), T("immo_no_apartment"),
                                                T("immo_no_apartment_hint"), add));
    } else if (state_->rows()->rowCount() == 0) {
        units_->addWidget(ImmoKit::emptyState(QStringLiteral("search_off"), T("immo_no_result"),
                                                T("immo_no_result_hint")));
    } else {
        auto* list = new IipFitList;
        list->setObjectName(QStringLiteral("immoImmeubleUnits"));
        list->setFrameShape(QFrame::NoFrame);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setMouseTracking(true);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->viewport()->setAutoFillBackground(false);
        Theme::setLook(list, "clear");
        list->setItemDelegate(new IipUniteDelegate(state_->tableView(), list));
        // The view does not take over the model, which stays with the state and serves the next
        // list after a rebuild.
        list->setModel(state_->rows());
        ListPageViews::onRowTap(list, [this](int r, const QPoint&) { ouvrirUnite(r); });
        list_ = list;
        units_->addWidget(ImmoKit::adaptiveList(QStringLiteral("immoImmeubleTable"), iipColumns(), state_->tableView(), list));
    }
    units_->addStretch(1);
    // The rebuild has put new widgets on the page, so the button is placed again and raised above
    // them.
    if (fab_) {
        ModulePageUi::placeFab(fab_);
        ModulePageUi::raiseFloating(fab_);
    }
}

// Offers the dialog only for errors about a missing Firestore index; other failures keep just the
// message on the page. One dialog at a time is allowed, as several rebuilds may meet the same
// error.
void ImmoImmeublePage::showIndexErrors() {
    const std::exception_ptr error = state_->lastError();
    if (dialogOpen_ || !error || !FirestoreIndexDebug::isIndexError(error)) return;
    // Set before the timer is started and not when the dialog appears, so a second rebuild in
    // between cannot schedule another dialog.
    dialogOpen_ = true;
    QPointer<ImmoImmeublePage> self(this);
    QTimer::singleShot(0, this, [self, error] {
        // If the page was hidden meanwhile, the flag is released without a dialog, so a later
        // failed build can try again.
        if (!self || !self->isVisible()) {
            if (self) self->dialogOpen_ = false;
            return;
        }
        runInBackground([](QPointer<ImmoImmeublePage> page, std::exception_ptr e) -> QCoro::Task<void> {
            auto showing = showIndexErrorsDialog(page, {e}, T("immo_index_missing_apartments"));
            co_await showing;
            if (page) page->dialogOpen_ = false;
        }(self, error));
    });
}

// Rebuilding on every pixel of a drag would be wasteful, so it happens only when the phone layout
// or the arrangement of the figures would change. The second test needs the ready status, because
// only then does build() set builtWide_; the button is moved on every resize.
void ImmoImmeublePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (mobile() != builtMobile_ || (state_->status() == ImmoImmeubleState::Status::ready && (width() - 24 >= 520) != builtWide_)) build();
    if (fab_) ModulePageUi::placeFab(fab_);
}

void ImmoImmeublePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The constructor built the page before it had a window, so its idea of a phone may have been
    // wrong. The second condition covers a table chosen earlier: only a visible build tells the
    // state about the phone and lets it fall back to cards.
    if (mobile() != builtMobile_ || (mobile() && state_->tableView())) build();
    if (fab_) ModulePageUi::placeFab(fab_);
}

// The right is tested again here because the form can also be asked for at once on arrival,
// without any button. The empty second argument stands for a new unit, and the building is passed
// along with it.
void ImmoImmeublePage::ajouterAppartement() {
    if (!state_->canModify()) return;
    auto opening = nav_.open<ImmoBienFormScreen>({state_->shop(), std::nullopt, state_->immeuble()});
    // Moving the opening into the coroutine's parameter keeps it alive until the form is answered.
    // The answer itself is not used here.
    runInBackground([](decltype(opening) o) -> QCoro::Task<void> { co_await o; }(std::move(opening)));
}

// Taps come with the row of the filtered model, headings included, so the range is checked and a
// heading is ignored before the unit is read.
void ImmoImmeublePage::ouvrirUnite(int row) {
    if (row < 0 || row >= state_->rows()->rowCount()) return;
    const IipRows::Row& r = state_->rows()->at(row);
    if (r.heading) return;
    QPointer<ImmoImmeublePage> self(this);
    // The sheet gets a callback that repaints the visible rows. It may fire after the page is gone
    // or while no list is shown, hence both tests.
    auto opening = nav_.open<ImmoBienSheetScreen>({state_->shop(), r.unit, state_->immeuble(), [self] {
                                                       if (self && self->list_) self->list_->viewport()->update();
                                                   }});
    runInBackground([](decltype(opening) o) -> QCoro::Task<void> { co_await o; }(std::move(opening)));
}

void ImmoImmeublePage::editImmeuble() {
    if (!state_->canModify()) return;
    QPointer<ImmoImmeublePage> self(this);
    // As the coroutine waits for the user, it holds its data as parameters and the page only as a
    // guarded pointer; the navigator, passed by reference, has to outlive the wait.
    runInBackground([](QPointer<ImmoImmeublePage> page, Navigator& nav, ImmoImmeubleFormScreen::Args args) -> QCoro::Task<void> {
        auto opening = nav.open<ImmoImmeubleFormScreen>(std::move(args));
        const std::optional<BienImmobilier> saved = co_await opening;
        // The answer is empty when nothing was saved. A saved building goes to the state and not
        // straight to the widgets, since build() and the bar read it from there.
        if (saved && page) page->state_->setImmeuble(*saved);
    }(self, nav_, ImmoImmeubleFormScreen::Args{state_->shop(), state_->immeuble()}));
}
