/*
 * Tags a button with a dynamic property and later searches a page for that tag to click it. The
 * tag lives on the button itself, so there is no list of pages to keep in step, and a button dies
 * together with its mark.
 */
#include "ui/page_back.h"

#include "foundation/app_translations.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QToolButton>

namespace PageBack {

namespace {
const char* const kMark = "pageBack";
}

QToolButton* button(const QColor& ink, QWidget* parent) {
    auto* b = new QToolButton(parent);
    Theme::setLook(b, "icon");
    b->setObjectName(QStringLiteral("pageBack"));
    b->setIcon(Icons::icon(QStringLiteral("arrow_back"), ink, 24));
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(40, 40);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(AppTranslations::tr(QStringLiteral("back")));
    b->setAccessibleName(b->toolTip());
    mark(b);
    return b;
}

void mark(QAbstractButton* button) { button->setProperty(kMark, true); }

bool press(QWidget* page) {
    if (!page) return false;
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
        if (!b->property(kMark).toBool() || !b->isVisibleTo(page)) continue;
        // A disabled way back still counts as found: returning true keeps the caller from falling
        // through to its own back.
        if (b->isEnabled()) b->click();
        return true;
    }
    return false;
}

}  // namespace PageBack
