/*
 * Shows a title, a hint, a grid of theme cards and a button for more cards, all driven by one
 * state object. A tap on a card goes to the state's select, whose selected signal calls the
 * callback given to the constructor. The button asks the state for more, and each reset of the
 * model leads to relayout. relayout is the one place that sets the columns, the delegate's
 * geometry, the list's height and the button's visibility, so whatever affects these has to end
 * there.
 */
#include "storefront/ui/storefront_theme_picker.h"

#include "foundation/app_translations.h"
#include "storefront/ui/storefront_theme_card_delegate.h"
#include "ui/list_page_views.h"
#include "ui/theme.h"

#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

StorefrontThemePicker::StorefrontThemePicker(const QString& selectedStyleId, const QString& accentHex,
                                             std::function<void(const QString&)> onSelected, QWidget* parent)
    : QWidget(parent), state_(selectedStyleId, accentHex) {
    setObjectName(QStringLiteral("storefrontThemePicker"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(Theme::tokens().spacing.m);
    title_ = new QLabel(T("storefront_theme_picker_title"), this);
    title_->setObjectName(QStringLiteral("storefrontThemePickerTitle"));
    Theme::setText(title_, Theme::tokens().type.large, 700, Theme::Tone::ink);
    hint_ = new QLabel(T("storefront_theme_picker_hint"), this);
    hint_->setObjectName(QStringLiteral("storefrontThemePickerHint"));
    hint_->setWordWrap(true);
    Theme::setText(hint_, Theme::tokens().type.small, 400, Theme::Tone::slate);
    grid_ = ListPageViews::plainList(QStringLiteral("storefrontThemeGrid"), true);
    grid_->setFlow(QListView::LeftToRight);
    grid_->setWrapping(true);
    grid_->setResizeMode(QListView::Adjust);
    grid_->setSpacing(0);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view does not take ownership of a delegate; the parent given here frees it. relayout and
    // the tap handler cast the delegate back to this type, so another kind cannot be set without
    // changing them.
    grid_->setItemDelegate(new StorefrontThemeCardDelegate(grid_));
    grid_->setModel(state_.model());
    more_ = new QPushButton(T("storefront_theme_picker_more"), this);
    more_->setObjectName(QStringLiteral("storefrontThemePickerMore"));
    Theme::setLook(more_, "text");
    Theme::setTone(more_, Theme::Tone::brand);
    l->addWidget(title_);
    l->addWidget(hint_);
    l->addWidget(grid_);
    l->addWidget(more_, 0, Qt::AlignLeft);
    connect(more_, &QPushButton::clicked, this, [this] { state_.showMore(); });
    connect(state_.model(), &QAbstractItemModel::modelReset, this, [this] { relayout(); });
    // The callback is copied into the connection, and an empty one is skipped.
    connect(&state_, &StorefrontThemePickerState::selected, this, [onSelected](const QString& id) {
        if (onSelected) onSelected(id);
    });
    ListPageViews::onRowTap(grid_, [this](int row, const QPoint& at) {
        auto* d = static_cast<StorefrontThemeCardDelegate*>(grid_->itemDelegate());
        const QModelIndex i = state_.model()->index(row);
        // The list reports taps for the whole cell, which includes the gap around the card; a tap
        // there selects nothing.
        if (!d->cardRect(grid_->visualRect(i)).contains(at)) return;
        state_.select(i.data(StorefrontThemeListModel::IdRole).toString());
    });
    // Needs the model, the delegate and the button in place, so it comes last.
    relayout();
}

void StorefrontThemePicker::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

bool StorefrontThemePicker::event(QEvent* e) {
    // The columns follow the window, which may resize without resizing the picker.
    if (e->type() == QEvent::Show || e->type() == QEvent::ParentChange) relayout();
    return QWidget::event(e);
}

void StorefrontThemePicker::relayout() {
    const QWidget* w = window();
    // A picker without a parent is its own window, and its own width then decides the columns.
    columns_ = StorefrontThemePickerState::columnsFor(w && w != this ? w->width() : width());
    auto* d = static_cast<StorefrontThemeCardDelegate*>(grid_->itemDelegate());
    const int width = qMax(1, contentsRect().width());
    // Must precede the height below, because cardHeight is worked out from this width and column
    // count.
    d->setGrid(width, columns_);
    const int count = state_.model()->rowCount();
    // Rounds up so that a partly filled row counts: 5 cards in 2 columns give (5 + 1) / 2 = 3
    // rows.
    const int rows = (count + columns_ - 1) / columns_;
    // The list has no scroll bars, so it is made high enough for all its rows, less the gap under
    // the last one. Three rows of 138 pixel cards give 3 * 148 - 10 = 434. With no rows the result
    // would be -10, hence the floor of 0.
    grid_->setFixedHeight(qMax(0, rows * (d->cardHeight() + StorefrontThemeCardDelegate::gap) - StorefrontThemeCardDelegate::gap));
    more_->setVisible(state_.moreShown());
    // The delegate's size hints may have changed without the model changing, so the list is told
    // to lay out again.
    grid_->doItemsLayout();
}
