/*
 * Shows the catalogue's out-of-stock message with a button that opens the stock movements. The
 * constructor builds the row once, and refresh then pulls the text and the right to add stock from
 * the shared state. No signal of the state is connected here, so the notice changes only when
 * refresh is called.
 */
#include "selling/ui/out_of_stock_notice.h"

#include "foundation/app_translations.h"
#include "selling/catalogue_area_state.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

OutOfStockNotice::OutOfStockNotice(CatalogueAreaState& state, QWidget* parent) : QFrame(parent), state_(state) {
    setObjectName(QStringLiteral("outOfStockNotice"));
    Theme::setLook(this, "warningFramed");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 8, 6);
    row->setSpacing(10);
    row->addWidget(Icons::label(QStringLiteral("inventory"), Theme::orange, 20, this));
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("outOfStockText"));
    text_->setWordWrap(true);
    Theme::setText(text_, Theme::tokens().type.small, 600, Theme::Tone::slateDark);
    row->addWidget(text_, 1);
    addStock_ = new QPushButton(AppTranslations::tr(QStringLiteral("selling_add_stock")), this);
    addStock_->setObjectName(QStringLiteral("outOfStockAdd"));
    addStock_->setProperty("look", QStringLiteral("primary"));
    addStock_->setCursor(Qt::PointingHandCursor);
    connect(addStock_, &QPushButton::clicked, this, [this] { state_.openStockMovements(); });
    row->addWidget(addStock_);
    // Comes last because refresh uses both the label and the button.
    refresh();
}

void OutOfStockNotice::refresh() {
    const QString text = state_.outOfStockNotice();
    setVisible(!text.isEmpty());
    // A hidden notice keeps its old text and button; both are set again before they can matter, on
    // the next refresh with a text.
    if (text.isEmpty()) return;
    text_->setText(text);
    addStock_->setVisible(state_.canAddStock());
}
