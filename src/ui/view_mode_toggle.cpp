/*
 * A bar button that offers the other of two views: a click emits flipped() with the wanted state,
 * and the icon and state change only when setTable is called.
 */
#include "ui/view_mode_toggle.h"

#include "foundation/app_translations.h"
#include "ui/icons.h"
#include "ui/theme.h"

namespace {
constexpr int kViewToggleIcon = 26;
constexpr int kViewToggleSide = 44;
}  // namespace

// table_ starts as the opposite of table so that setTable below gets past its equality check and
// sets the first icon.
ViewModeToggle::ViewModeToggle(bool table, QWidget* parent) : QToolButton(parent), table_(!table) {
    setObjectName(QStringLiteral("viewModeToggle"));
    setAutoRaise(true);
    setIconSize(QSize(kViewToggleIcon, kViewToggleIcon));
    setFixedSize(kViewToggleSide, kViewToggleSide);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    Theme::setLook(this, "barIcon");
    setToolTip(AppTranslations::tr(QStringLiteral("display")));
    setTable(table);
    connect(this, &QToolButton::clicked, this, [this] { emit flipped(!table_); });
}

// The icon stands for the view a click asks for, not the present one: a table shows view_module.
QString ViewModeToggle::iconFor(bool table) { return table ? QStringLiteral("view_module") : QStringLiteral("view_list"); }

void ViewModeToggle::setTable(bool table) {
    if (table == table_) return;
    table_ = table;
    setIcon(Icons::icon(iconFor(table), Theme::onBrand, kViewToggleIcon));
    setProperty("iconName", iconFor(table));
}

void ViewModeToggle::followLayout(bool mobile) {
    // Zero-sized as well as hidden: a layout that shows its children again keeps no gap for it.
    setFixedSize(mobile ? QSize(0, 0) : QSize(kViewToggleSide, kViewToggleSide));
    setVisible(!mobile);
}
