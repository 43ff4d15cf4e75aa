/*
 * Builds the usage guide of the category page from a fixed table of sections and opens it as a
 * bottom sheet. show() stacks the heading, the introduction and one block per table entry in a
 * column, puts that column in a scroll area and hands it to the shared sheet helper. Nothing is
 * kept between calls: a second call builds a new sheet.
 */
#include "categories/ui/categorie_guide.h"

#include "foundation/app_translations.h"
#include "ui/bottom_sheet.h"
#include "ui/clear_scroll.h"
#include "ui/heading_kit.h"
#include "ui/module_page_ui.h"
#include "ui/theme.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// title and text are translation keys, looked up by show() when the sheet is built and not when
// the table is initialised. icon is an icon name, passed on as Latin-1 text.
struct CategorySection {
    const char* icon;
    const char* title;
    const char* text;
};

const CategorySection kSections[] = {
    {"add", "create_category", "create_category_description"},
    {"search", "search_category", "search_category_description"},
    {"touch_app", "category_actions", "category_actions_description"},
    {"inventory_2", "product_management", "product_management_description"},
    {"calculate", "vat_management", "vat_management_description"},
    {"request_quote", "price_update", "price_update_description"},
    {"view_module", "display", "display_description"},
    {"info", "product_details", "product_details_description"},
    {"image", "image_management", "image_management_description"},
    {"qr_code", "barcodes", "barcodes_description"},
};

// Returned without a parent: the label gets one when show() adds it to the layout of body.
QLabel* wrappedLabel(const QString& text, const char* look) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    Theme::setLook(l, look);
    return l;
}
}  // namespace

namespace CategorieGuide {

BottomSheet* show(QWidget* host) {
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("categorieGuide"));
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(20, 8, 20, 20);
    l->setSpacing(0);
    l->addWidget(HeadingKit::label(T("category_management"), HeadingKit::heading(18), body));
    l->addSpacing(6);
    l->addWidget(wrappedLabel(T("category_management_description"), "subtitle"));
    l->addSpacing(16);
    for (const CategorySection& s : kSections)
        l->addWidget(HeadingKit::guideSection(T(s.title), T(s.text), QString::fromLatin1(s.icon), body));
    l->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("categorieGuideScroll"));
    // The column takes the width of the view, so long texts wrap instead of running off to the
    // side, where no scroll bar would reach them.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showPageThrough(scroll);
    scroll->setWidget(body);
    BottomSheet* sheet = ModulePageUi::showSheet(scroll, host, QStringLiteral("help_outline"), QString(), T("usage_guide_title"), 0.7);
    sheet->setObjectName(QStringLiteral("categorieGuideSheet"));
    return sheet;
}

}  // namespace CategorieGuide
