/*
 * Lays a shaded overlay over its parent with a fixed-width panel at the end side, holding a header
 * and a scrolling list of section tiles. The drawer starts hidden; open fits it to the parent and
 * brings it to the front. A tile's tap goes out as picked and then hides the drawer, while the
 * marked tile changes only through setSelected, which the owner calls.
 */
#include "storefront/ui/site_web_settings_end_drawer.h"

#include "foundation/app_translations.h"
#include "storefront/ui/site_web_section_nav_tile.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

SiteWebSettingsEndDrawer::SiteWebSettingsEndDrawer(const QString& title, const QString& subtitle,
                                                   const std::vector<SiteWebSettingsSectionId>& sections, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("SiteWebSettingsEndDrawer"));
    const auto& sp = Theme::tokens().spacing;
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The stretch takes what the panel leaves: in a 400-wide parent it gets 120 and the panel 280.
    outer->addStretch(1);
    panel_ = new QWidget(this);
    panel_->setFixedWidth(kWidth);
    // Without its own fill the panel would let the shade from paintEvent show through.
    panel_->setAutoFillBackground(true);
    QPalette pal = panel_->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel_->setPalette(pal);
    outer->addWidget(panel_);
    auto* col = new QVBoxLayout(panel_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* header = new QWidget(panel_);
    header->setAutoFillBackground(true);
    QPalette hp = header->palette();
    hp.setColor(QPalette::Window, Theme::brand);
    hp.setColor(QPalette::WindowText, Qt::white);
    header->setPalette(hp);
    auto* hcol = new QVBoxLayout(header);
    hcol->setContentsMargins(sp.xxl, sp.x4, sp.xxl, sp.xxl);
    auto* t = new QLabel(title, header);
    QFont tf = t->font();
    tf.setPixelSize(17);
    tf.setBold(true);
    t->setFont(tf);
    t->setWordWrap(true);
    auto* s = new QLabel(subtitle, header);
    QFont sf = s->font();
    sf.setPixelSize(13);
    s->setFont(sf);
    s->setWordWrap(true);
    hcol->addWidget(t);
    hcol->addWidget(s);
    col->addWidget(header);
    auto* scroll = new QScrollArea(panel_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent because setWidget below hands it to the scroll area; the tiles
    // belong to it, so tiles_ holds plain pointers that own nothing.
    auto* list = new QWidget;
    auto* lcol = new QVBoxLayout(list);
    lcol->setContentsMargins(sp.m, sp.m, sp.m, sp.m);
    lcol->setSpacing(sp.xxs);
    for (SiteWebSettingsSectionId id : sections) {
        auto* tile = new SiteWebSectionNavTile(id, true, list);
        connect(tile, &SiteWebSectionNavTile::tapped, this, [this](SiteWebSettingsSectionId picked) {
            // The parameter hides the signal of the same name, hence the explicit this.
            emit this->picked(picked);
            close();
        });
        tiles_.push_back(tile);
        lcol->addWidget(tile);
    }
    auto* line = new QFrame(list);
    line->setFrameShape(QFrame::HLine);
    lcol->addWidget(line);
    auto* closeButton = new QPushButton(T("close"), list);
    closeButton->setObjectName(QStringLiteral("SiteWebDrawerClose"));
    closeButton->setFlat(true);
    closeButton->setIcon(Icons::icon(QStringLiteral("close"), Theme::slate, 20));
    connect(closeButton, &QPushButton::clicked, this, &SiteWebSettingsEndDrawer::close);
    lcol->addWidget(closeButton, 0, Qt::AlignLeft);
    lcol->addStretch(1);
    scroll->setWidget(list);
    col->addWidget(scroll, 1);
    // An explicit hide keeps the drawer closed when its parent is shown.
    hide();
}

void SiteWebSettingsEndDrawer::setSelected(SiteWebSettingsSectionId id) {
    // Clears the other tiles in the same pass; an id that is not in the list leaves no tile
    // marked.
    for (SiteWebSectionNavTile* t : tiles_) t->setSelected(t->id() == id);
}

void SiteWebSettingsEndDrawer::open() {
    // The size is taken at each opening, so a parent resized while the drawer was closed is
    // covered in full.
    if (parentWidget()) setGeometry(parentWidget()->rect());
    show();
    raise();
}

void SiteWebSettingsEndDrawer::close() { hide(); }

void SiteWebSettingsEndDrawer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 90));
}

// Presses that widgets in the panel do not accept travel up to here, so the position is tested
// against the panel before closing.
void SiteWebSettingsEndDrawer::mousePressEvent(QMouseEvent* e) {
    // A tap on the shade beside the panel closes the drawer.
    if (!panel_->geometry().contains(e->position().toPoint())) close();
}
