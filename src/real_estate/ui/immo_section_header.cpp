/*
 * Lays out a section's heading as one row: an icon on a tinted square, the title, which takes the
 * free width, and at most one item at the end. It is built whole in the constructor.
 */
#include "real_estate/ui/immo_section_header.h"

#include "real_estate/ui/immobilier_theme.h"
#include "ui/icons.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

ImmoSectionHeader::ImmoSectionHeader(const QString& title, const QString& icon, QWidget* trailing, const QString& actionLabel,
                                     std::function<void()> onAction, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("immoSectionHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* mark = new TintLabel(Theme::alpha(Theme::brand, 0.10), 8, this);
    mark->setPixmap(Icons::icon(icon, Theme::brand, 18).pixmap(18, 18));
    // An 18 pixel icon centred in 30 leaves 6 on each side.
    mark->setFixedSize(30, 30);
    mark->setAlignment(Qt::AlignCenter);
    row->addWidget(mark);
    title_ = HeadingKit::label(title, ImmobilierTheme::title(15), this);
    title_->setObjectName(QStringLiteral("immoSectionTitle"));
    row->addWidget(title_, 1);
    // The caller's widget wins, and the label and callback are then ignored. The link needs both
    // of them: a label without a callback, or the reverse, leaves the end of the row empty.
    if (trailing) {
        row->addWidget(trailing);
    } else if (!actionLabel.isEmpty() && onAction) {
        auto* action = new QPushButton(actionLabel, this);
        action->setObjectName(QStringLiteral("immoSectionAction"));
        action->setCursor(Qt::PointingHandCursor);
        action->setFlat(true);
        action->setFont(Theme::font(13, 700));
        Theme::setLook(action, "link");
        connect(action, &QPushButton::clicked, this, [onAction = std::move(onAction)] { onAction(); });
        row->addWidget(action);
    }
}
