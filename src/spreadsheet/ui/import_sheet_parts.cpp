/*
 * Builds the widgets the import sheets share, styled through Theme. The functions keep no state:
 * each returns a new widget or layout, and those that are containers also hand back their column
 * layout through an out pointer for the caller to fill. What they return has no parent unless one
 * was passed, so the caller must place it in a layout or widget that takes ownership.
 */
#include "spreadsheet/ui/import_sheet_parts.h"

#include "foundation/app_translations.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace ImportSheetParts {

QLabel* text(const QString& t, int size, int weight, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    // File names and cell values are shown through this label; as rich text, a value such as
    // <b>x</b> would lose its tags.
    l->setTextFormat(Qt::PlainText);
    l->setFont(Theme::font(size, weight));
    Theme::setTextColor(l, color);
    return l;
}

QPushButton* textButton(const QString& label, const QString& name, const QString& icon) {
    auto* b = new QPushButton(label);
    b->setObjectName(name);
    Theme::setLook(b, "text");
    Theme::setTextColor(b, Theme::brand);
    if (!icon.isEmpty()) b->setIcon(Icons::icon(icon, Theme::brand, 20));
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(40);
    return b;
}

QScrollArea* scrollingBody(QVBoxLayout** body, const QMargins& margins, int spacing) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    *body = new QVBoxLayout(inner);
    (*body)->setContentsMargins(margins);
    (*body)->setSpacing(spacing);
    // Set once the layout exists, as QScrollArea expects; the scroll area then owns inner.
    scroll->setWidget(inner);
    return scroll;
}

QWidget* stepColumn(QVBoxLayout** layout, int spacing) {
    auto* step = new QWidget;
    *layout = new QVBoxLayout(step);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    return step;
}

QWidget* panel(const QString& name, const char* look, const QMargins& margins, int spacing, QVBoxLayout** layout) {
    auto* w = new QWidget;
    w->setObjectName(name);
    Theme::setLook(w, look);
    *layout = new QVBoxLayout(w);
    (*layout)->setContentsMargins(margins);
    (*layout)->setSpacing(spacing);
    return w;
}

QComboBox* columnPicker(const QString& name, const QString& noneLabel, const QStringList& columns,
                        const std::optional<QString>& chosen, std::function<void(const QString& column)> onChosen) {
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    combo->setPlaceholderText(::tr("select_column"));
    combo->addItem(noneLabel, QString());
    for (const QString& column : columns) combo->addItem(column, column);
    // With columns Name and Price, a chosen Price is index 2, because the none entry holds 0. A
    // chosen column the file lacks gives -1, raised to 0, so the none entry shows; no choice at
    // all keeps -1 and the placeholder.
    combo->setCurrentIndex(chosen ? std::max(0, combo->findData(*chosen)) : -1);
    // activated fires on the user's choice only, so setting the index above does not call back.
    QObject::connect(combo, &QComboBox::activated, combo,
                     [combo, cb = std::move(onChosen)](int) { cb(combo->currentData().toString()); });
    return combo;
}

// The buttons get their parent when the caller adds this layout to a widget's layout.
QBoxLayout* stepNav(std::function<void()> onBack, QWidget* forward) {
    auto* nav = new QHBoxLayout;
    nav->setSpacing(10);
    QPushButton* back = textButton(::tr("back"), QStringLiteral("back"), QStringLiteral("arrow_back"));
    QObject::connect(back, &QPushButton::clicked, back, std::move(onBack));
    nav->addWidget(back);
    nav->addStretch(1);
    nav->addWidget(forward);
    return nav;
}

}  // namespace ImportSheetParts
