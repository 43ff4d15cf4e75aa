/*
 * Builds the frame that the real-estate forms derive from: a styled area whose empty layout the
 * subclass fills, and one way out, immoCloseModal, which a tap on the veil also takes.
 */
#include "real_estate/ui/immo_crud_sheet.h"

#include "foundation/navigator.h"
#include "ui/surfaces.h"
#include "ui/theme.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

ImmoCrudSheet::ImmoCrudSheet(Navigator& nav, const QString& name, const QString& icon, const QString& title, const QString& subtitle,
                             QWidget* parent)
    : ModuleSheetPage(nav, Sheet{name, icon, title, subtitle, QString(), QString(), true, true}, parent) {
    area_ = new QWidget(panel());
    area_->setObjectName(name + QStringLiteral("Area"));
    area_->setAttribute(Qt::WA_StyledBackground, true);
    Theme::setLook(area_, "sheetBody");
    auto* v = new QVBoxLayout(area_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    body()->addWidget(area_, 1);
}

// closing_ is set at the first call and never reset, so a second tap cannot take another page off
// the navigator's stack.
void ImmoCrudSheet::immoCloseModal() {
    if (closing_) return;
    closing_ = true;
    nav().back();
}

// Rounded to the nearest pixel: a window 800 high gives a sheet of 736.
int ImmoCrudSheet::sheetHeight() const { return int(std::lround(height() * kHeightFactor)); }

void ImmoCrudSheet::mousePressEvent(QMouseEvent* event) {
    // The veil above the sheet dismisses it, as a tap outside a sheet does.
    if (panel() && !panel()->geometry().contains(event->position().toPoint())) {
        immoCloseModal();
        return;
    }
    ModuleSheetPage::mousePressEvent(event);
}
