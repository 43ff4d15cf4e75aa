/*
 * Builds the product list's help page and shows it over the host. The topics are rows of a local
 * table holding an icon name and two translation keys; show() turns each row into a guide section
 * under a heading and an introduction. The column goes into a scroll area, which
 * ModulePageUi::showSheet wraps in the returned sheet.
 */
#include "product_list/ui/produit_guide.h"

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
struct GuideSection {
    const char* icon;
    QString title;
    QString text;
};
}  // namespace

namespace ProduitGuide {

BottomSheet* show(QWidget* host) {
    // Only keys are held here; ::tr looks them up in the loop below, so each opening uses the
    // translations current at that moment. The array order is the order on the page.
    const GuideSection sections[] = {
        {"add", trKey("add_article_guide"), trKey("add_article_guide_description")},
        {"search", trKey("search_and_filters"), trKey("search_and_filters_description")},
        {"notifications", trKey("notifications"), trKey("notifications_description")},
        {"file_upload", trKey("excel_import"), trKey("excel_import_description")},
        {"print", trKey("printing"), trKey("printing_description")},
        {"view_module", trKey("display"), trKey("display_description")},
        {"qr_code", trKey("barcodes_guide"), trKey("barcodes_guide_description")},
    };
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("produitGuide"));
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(20, 8, 20, 20);
    l->setSpacing(0);
    l->addWidget(HeadingKit::label(::tr("article_management"), HeadingKit::heading(18), body));
    l->addSpacing(6);
    auto* intro = new QLabel(::tr("article_management_description"), body);
    intro->setWordWrap(true);
    Theme::setLook(intro, "subtitle");
    l->addWidget(intro);
    l->addSpacing(16);
    for (const GuideSection& s : sections)
        l->addWidget(HeadingKit::guideSection(::tr(s.title), ::tr(s.text), QString::fromLatin1(s.icon), body));
    // Takes up spare height, so a short page keeps its sections together at the top.
    l->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("produitGuideScroll"));
    // The body follows the viewport's width, which the wrapped texts need since sideways scrolling
    // is off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showPageThrough(scroll);
    scroll->setWidget(body);
    BottomSheet* sheet = ModulePageUi::showSheet(scroll, host, QStringLiteral("help_outline"), QString(), ::tr("usage_guide"), 0.7);
    sheet->setObjectName(QStringLiteral("produitGuideSheet"));
    return sheet;
}

}  // namespace ProduitGuide
