/*
 * Draws an area of the floor plan as a zone with its table tiles, and carries a table from one
 * zone to another by drag and drop. A tile turns a press into a tap outside edit mode, or into a
 * drag holding the table's id in edit mode. The zone under the drop decodes the id and calls the
 * dropped action; it moves nothing itself. Both classes read a shared SectionPageState by
 * reference, which must outlive them, and show what it held when they were built.
 */
#include "restaurant/ui/section_zone.h"

#include "foundation/app_translations.h"
#include "restaurant/section_page_state.h"
#include "ui/flow_layout.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// QColor built from a plain number ignores the alpha byte, so the six digits give an opaque
// colour.
const QColor kAmber(0xF59E0B);
constexpr qreal kDragScale = 1.1;

// Draws an icon as a character of the icon font. It leaves the painter's font and pen changed, so
// the caller has to set its own before drawing text.
void glyph(QPainter& p, const QRect& r, const QString& name, const QColor& color, int size) {
    QFont f(Theme::iconFamily());
    f.setPixelSize(size);
    p.setFont(f);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, Icons::glyph(name));
}
}  // namespace

SectionTableTile::SectionTableTile(const SectionPageState& state, TableSection table, bool reserved, QWidget* parent)
    : QWidget(parent), state_(state), table_(std::move(table)), reserved_(reserved) {
    setObjectName(QStringLiteral("floorTable"));
    setFixedSize(kSide, kSide);
    setToolTip(table_.nom);
    setCursor(Qt::PointingHandCursor);
}

void SectionTableTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    // While its table is being dragged, the tile shows a dashed outline in its place, without name
    // or badge.
    if (dragging_) {
        p.setPen(QPen(Theme::grey, 1.5, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, 12, 12);
        return;
    }
    p.setPen(QPen(reserved_ ? kAmber : Theme::alpha(Theme::brand, 0.45), reserved_ ? 2.5 : 1.5));
    p.setBrush(Theme::alpha(reserved_ ? kAmber : Theme::brand, 0.08));
    p.drawRoundedRect(r, 12, 12);
    glyph(p, QRect(0, 10, width(), 34), QStringLiteral("table_restaurant"), reserved_ ? kAmber : Theme::brand, 30);
    const QFont name = Theme::font(12, 700);
    p.setFont(name);
    p.setPen(Theme::darkText);
    const QFontMetrics fm(name);
    const QRect line(6, 48, width() - 12, fm.height());
    p.drawText(line, Qt::AlignCenter, fm.elidedText(table_.nom, Qt::ElideRight, line.width()));
    if (reserved_) {
        const QFont f = Theme::font(9, 800);
        const QString badge = T("reserved_badge");
        const QFontMetrics bfm(f);
        // The pill is the text plus 10, at most the tile's width less 8: a text 40 wide gives a
        // pill of 50, its right edge 3 short of the tile's. When the limit applies, the text is
        // elided to fit.
        const int w = qMin(width() - 8, bfm.horizontalAdvance(badge) + 10);
        const QRectF b(width() - w - 3, 3, w, bfm.height() + 2);
        p.setPen(Qt::NoPen);
        p.setBrush(kAmber);
        p.drawRoundedRect(b, b.height() / 2, b.height() / 2);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(b, Qt::AlignCenter, bfm.elidedText(badge, Qt::ElideRight, w - 4));
    }
}

// The base handler is not called, as it would ignore the event and let the press go on to the zone
// behind the tile.
void SectionTableTile::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    pressed_ = true;
    pressAt_ = e->position().toPoint();
}

void SectionTableTile::mouseMoveEvent(QMouseEvent* e) {
    if (!pressed_ || !state_.editMode()) return;
    // Small movements within Qt's drag distance do not count, so a slightly shaky press does not
    // start a drag.
    if ((e->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    // Cleared before the drag begins, so further moves cannot start a second one from the same
    // press.
    pressed_ = false;
    // Taken before dragging_ is set; afterwards the picture would show the dashed placeholder and
    // not the table.
    const QPixmap image = grab();
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kMime), table_.id.toUtf8());
    drag->setMimeData(mime);
    drag->setPixmap(image.scaled(image.size() * kDragScale, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Scaled like the picture, so that the point first pressed stays under the cursor: a press at
    // (20, 30) becomes (22, 33).
    drag->setHotSpot(pressAt_ * kDragScale);
    dragging_ = true;
    update();
    drag->exec(Qt::MoveAction);
    // exec() returns when the drag is over, and this code then still uses the tile. Nothing run
    // during the drag may therefore destroy it, which is why the zone queues its drop callback.
    dragging_ = false;
    update();
}

void SectionTableTile::mouseReleaseEvent(QMouseEvent* e) {
    // Releasing outside the tile cancels the tap, as with an ordinary button.
    const bool tap = pressed_ && rect().contains(e->position().toPoint());
    pressed_ = false;
    // Tiles are dragged, not tapped, in edit mode.
    if (tap && !state_.editMode()) emit tapped();
}

SectionZone::SectionZone(const SectionPageState& state, Section area, Actions actions, QWidget* parent)
    : QWidget(parent), state_(state), area_(std::move(area)), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("floorZone"));
    setAcceptDrops(true);
    setMinimumHeight(kMinHeight);
    const bool may = state_.canChange();
    // Read once: the count, the tiles and their reserved marks all come from this moment. The zone
    // has no refresh, so a change in the state needs a new zone.
    const QList<TableSection> tables = state_.tablesOf(area_.id);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(14, 12, 14, 14);
    l->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(Icons::label(QStringLiteral("place"), Theme::brand, 20, this));
    QLabel* name = HeadingKit::label(area_.nom.toUpper(), HeadingKit::heading(15), this);
    name->setObjectName(QStringLiteral("floorZoneName"));
    head->addWidget(name, 1);
    auto* count = new QLabel(SectionPageState::tableCount(int(tables.size())), this);
    count->setObjectName(QStringLiteral("floorZoneCount"));
    Theme::setText(count, 12, 600, Theme::Tone::slate);
    head->addWidget(count);
    if (may) {
        auto* menu = new QToolButton(this);
        menu->setObjectName(QStringLiteral("floorZoneMenu"));
        menu->setIcon(Icons::icon(QStringLiteral("more_vert"), Theme::slate, 20));
        menu->setAutoRaise(true);
        menu->setCursor(Qt::PointingHandCursor);
        connect(menu, &QToolButton::clicked, this, [this, menu] {
            // The menu lives on the stack, which works because exec() blocks until it is closed.
            // It opens at the button's lower left corner.
            QMenu m(this);
            m.addAction(T("edit"), this, [this] { actions_.edit(area_); });
            m.addAction(T("add_tables"), this, [this] { actions_.addTables(area_); });
            QAction* del = m.addAction(Icons::icon(QStringLiteral("delete"), Theme::errorRed, 18), T("delete"), this,
                                       [this] { actions_.remove(area_); });
            del->setObjectName(QStringLiteral("floorZoneDelete"));
            m.exec(menu->mapToGlobal(QPoint(0, menu->height())));
        });
        head->addWidget(menu);
    }
    l->addLayout(head);

    // An area without tables gets a message in place of the grid, with an add button for those who
    // may change the plan. The constructor ends there, leaving tiles_ empty.
    if (tables.isEmpty()) {
        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("floorZoneEmpty"));
        auto* bl = new QVBoxLayout(box);
        bl->setAlignment(Qt::AlignCenter);
        auto* none = new QLabel(T("floor_no_table"), box);
        none->setAlignment(Qt::AlignCenter);
        Theme::setText(none, 13, 600, Theme::Tone::slate);
        bl->addWidget(none);
        if (may) {
            auto* add = new QPushButton(Icons::icon(QStringLiteral("add"), Theme::brand, 18), T("add"), box);
            add->setObjectName(QStringLiteral("floorZoneAdd"));
            add->setCursor(Qt::PointingHandCursor);
            Theme::setLook(add, "textButton");
            connect(add, &QPushButton::clicked, this, [this] { actions_.addTables(area_); });
            bl->addWidget(add, 0, Qt::AlignCenter);
        }
        l->addWidget(box, 1);
        return;
    }
    auto* grid = new QWidget(this);
    auto* flow = new FlowLayout(grid, 10, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const TableSection& t : tables) {
        auto* tile = new SectionTableTile(state_, t, state_.isReserved(t.id), grid);
        // The right to change is checked at the time of the tap. The table is captured by value,
        // as the loop's list does not outlive the constructor.
        connect(tile, &SectionTableTile::tapped, this, [this, t] {
            if (state_.canChange()) actions_.tableTapped(t, area_);
        });
        flow->addWidget(tile);
        tiles_ << tile;
    }
    l->addWidget(grid, 1);
}

// Asked on entry and again at the drop. The private format keeps out foreign drags such as text or
// files; edit mode and the right to change must hold as well.
bool SectionZone::accepts(const QMimeData* mime) const {
    return mime && mime->hasFormat(QString::fromLatin1(SectionTableTile::kMime)) && state_.editMode() && state_.canChange();
}

void SectionZone::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(highlighted_ ? Theme::brand : Theme::alpha(Theme::border, 0.9), highlighted_ ? 2 : 1));
    p.setBrush(highlighted_ ? Theme::alpha(Theme::brand, 0.07) : Theme::surface);
    p.drawRoundedRect(r, 14, 14);
}

void SectionZone::setHighlighted(bool on) {
    if (highlighted_ == on) return;
    highlighted_ = on;
    update();
}

void SectionZone::dragEnterEvent(QDragEnterEvent* e) {
    if (!accepts(e->mimeData())) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    setHighlighted(true);
}

void SectionZone::dragLeaveEvent(QDragLeaveEvent*) { setHighlighted(false); }

// The highlight is removed first, so a refused drop does not leave it on. A table dropped on its
// own zone is not singled out here; that is left to the action.
void SectionZone::dropEvent(QDropEvent* e) {
    setHighlighted(false);
    if (!accepts(e->mimeData())) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    // Decoded now, because the mime data belongs to the drag and is gone by the time the queued
    // call runs. That call also works on copies of the callback and the area, with the parent as
    // its context, so it still runs if this zone has been deleted.
    const QString id = QString::fromUtf8(e->mimeData()->data(QString::fromLatin1(SectionTableTile::kMime)));
    // Handled once the drag has returned: the drop rebuilds the zones, this one among them.
    QMetaObject::invokeMethod(
        parentWidget(), [cb = actions_.dropped, id, target = area_] { cb(id, target); }, Qt::QueuedConnection);
}
