/*
 * Builds the help sheet: a fixed table of sections, each an icon name with two translation keys,
 * becomes a column of cards in a scroll area, which goes under the handle and header of a bottom
 * sheet. Translation happens while a card is built, so each call uses the language in force at
 * that moment. The sheet is opened before it is handed back.
 */
#include "purchase_orders/ui/bon_commande_guide.h"

#include "foundation/app_translations.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/clear_scroll.h"
#include "ui/heading_kit.h"
#include "ui/surfaces.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Title and text hold translation keys, not finished wording; bcGuideCard looks them up.
struct BcGuideSection {
    const char* icon;
    QString title;
    QString text;
};

QWidget* bcGuideCard(const BcGuideSection& s) {
    Card* card = CheckoutUiTheme::card();
    card->setObjectName(QStringLiteral("guideSection"));
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(16, 14, 16, 16);
    l->setSpacing(0);
    l->addWidget(CheckoutUiTheme::sectionHeader(QString::fromLatin1(s.icon), ::tr(s.title), nullptr, card));
    l->addSpacing(12);
    QLabel* text = HeadingKit::label(::tr(s.text), HeadingKit::body(CheckoutUiTheme::slate, 14, 400), card);
    // The horizontal scroll bar is off in show, so text that did not wrap would be cut off with no
    // way to reach it.
    text->setWordWrap(true);
    l->addWidget(text);
    return card;
}
}  // namespace

namespace BonCommandeGuide {

BottomSheet* show(QWidget* host) {
    const BcGuideSection sections[] = {
        {"add", trKey("create_purchase_order_guide"), trKey("create_purchase_order_guide_content")},
        {"assignment", trKey("purchase_order_statuses"), trKey("purchase_order_statuses_guide_content")},
        {"inventory_2", trKey("product_reception"), trKey("product_reception_guide_content")},
        {"filter_list", trKey("filtering_and_search"), trKey("filtering_and_search_guide_content")},
        {"view_module", trKey("display_modes"), trKey("display_modes_guide_content")},
        {"print", trKey("printing_and_sharing"), trKey("printing_and_sharing_guide_content")},
    };
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("bonCommandeGuide"));
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(16, 8, 16, 20);
    l->setSpacing(12);
    for (const BcGuideSection& s : sections) l->addWidget(bcGuideCard(s));
    // Takes up spare height when the cards are shorter than the sheet, so they stay at the top at
    // their own height.
    l->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("bonCommandeGuideScroll"));
    // Makes the body follow the viewport's width, which gives the wrapped texts a width to break
    // at.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showPageThrough(scroll);
    // The scroll area takes ownership of the body, which was created without a parent.
    scroll->setWidget(body);

    auto* sheet = new BottomSheet(host, 0.8, BottomSheet::Height::Exact);
    sheet->setObjectName(QStringLiteral("bonCommandeGuideSheet"));
    // Without a host there is no window to measure, so the header takes its non-compact form.
    const bool compact = host && CheckoutSheet::mobileWindow(host->window());
    QVBoxLayout* panel = sheet->panelLayout();
    panel->addWidget(HeadingKit::sheetHandle());
    panel->addWidget(CheckoutUiTheme::sheetHeader(QStringLiteral("help_outline"), ::tr(QStringLiteral("usage_guide")), {compact}));
    // The stretch gives the cards all the height left by the handle and header, which stay in
    // place while the cards scroll.
    panel->addWidget(scroll, 1);
    sheet->open();
    return sheet;
}

}  // namespace BonCommandeGuide
