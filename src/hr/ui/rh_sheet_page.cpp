/*
 * Builds a bottom sheet as a child panel of a page that fills its place on the stack. The
 * constructor stacks the handle, header row, optional subtitle and an empty body layout, which the
 * derived screen fills once this constructor has run. Each resize then sets the panel's geometry
 * by hand, since no layout holds it.
 */
#include "hr/ui/rh_sheet_page.h"

#include "foundation/navigator.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/list_page_views.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

RhSheetPage::RhSheetPage(Navigator& nav, const QString& name, const QString& icon, const QString& title, const QString& subtitle,
                         QWidget* parent)
    : QWidget(parent), nav_(nav) {
    setObjectName(name);
    Theme::setLook(this, "page");
    setAttribute(Qt::WA_StyledBackground, true);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("formSheet"));
    Theme::setLook(panel_, "sheetTop");
    panel_->setAttribute(Qt::WA_StyledBackground, true);
    auto* l = new QVBoxLayout(panel_);
    l->setContentsMargins(0, 0, 0, 8);
    l->setSpacing(4);
    l->addWidget(HeadingKit::sheetHandle());
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 12, 0);
    CheckoutUiTheme::SheetOptions look;
    // Read once, while building: the header keeps this choice when the window is resized later.
    look.compact = ListPageViews::windowIsMobile(this);
    QWidget* header = CheckoutUiTheme::sheetHeader(icon, title, look);
    header->setObjectName(name + QStringLiteral("Title"));
    head->addWidget(header, 1);
    auto* close = new QToolButton(panel_);
    close->setObjectName(QStringLiteral("sheetClose"));
    close->setAutoRaise(true);
    close->setIcon(Icons::icon(QStringLiteral("close"), Theme::closeGrey, 22));
    // The guarded pointer reads null once the page is deleted, so the handler then does nothing.
    QPointer<RhSheetPage> self(this);
    connect(close, &QToolButton::clicked, this, [self] {
        if (self) self->nav_.back();
    });
    head->addWidget(close, 0, Qt::AlignVCenter);
    l->addLayout(head);
    // An empty subtitle adds no label, so no blank line or extra spacing is left under the header.
    if (!subtitle.isEmpty()) {
        auto* sub = new QLabel(subtitle, panel_);
        sub->setObjectName(name + QStringLiteral("Subtitle"));
        sub->setWordWrap(true);
        sub->setContentsMargins(20, 0, 20, 0);
        Theme::setText(sub, 13, 500, Theme::Tone::slate);
        l->addWidget(sub);
    }
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(8);
    l->addLayout(body_, 1);
}

void RhSheetPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = std::min(width(), BottomSheet::maxPanelWidth);
    // A page 600 high gives a panel of 560 with its top at 40; a page lower than the gap gives 0,
    // not a negative height.
    const int h = std::max(0, height() - topGap);
    panel_->setGeometry((width() - w) / 2, height() - h, w, h);
}
