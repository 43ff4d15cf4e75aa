/*
 * Puts up a bottom sheet with one button per way of sharing a purchase order and returns it
 * without waiting for a choice. The buttons come from a small local table that pairs an icon, a
 * text key and an object name with the share type. A click closes the sheet and then starts the
 * share in the background, where a failure is logged.
 */
#include "purchase_orders/ui/bon_commande_share_sheet.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "ui/bottom_sheet.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace BonCommandeShareSheet {

BottomSheet* show(QWidget* host, std::shared_ptr<BonCommandeDocuments> documents, BonCommande order) {
    auto* sheet = new BottomSheet(host, 0.8, BottomSheet::Height::FitContent);
    sheet->setObjectName(QStringLiteral("bonCommandeShareSheet"));
    sheet->setMaxPanelWidth(520);
    QVBoxLayout* l = sheet->panelLayout();
    l->setContentsMargins(0, 20, 0, 10);
    l->setSpacing(0);
    auto* title = new QLabel(::tr(QStringLiteral("share_purchase_order")), sheet->panel());
    title->setObjectName(QStringLiteral("bonCommandeShareTitle"));
    title->setWordWrap(true);
    Theme::setLook(title, "sheetTitle");
    l->addWidget(title);
    l->addSpacing(14);
    const struct {
        const char* icon;
        const char* key;
        const char* name;
        ShareType type;
    } entries[] = {{"email", "send_by_email", "shareByEmail", ShareType::email},
                   {"chat", "send_by_whatsapp", "shareByWhatsapp", ShareType::whatsapp},
                   {"share", "other_dots", "shareOther", ShareType::other}};
    // The click handler goes through this guarded pointer, which turns null if the sheet is
    // destroyed.
    QPointer<BottomSheet> guard(sheet);
    for (const auto& e : entries) {
        auto* b = new QPushButton(Icons::icon(QString::fromLatin1(e.icon), Theme::darkText, 24),
                                  QStringLiteral("  ") + T(e.key), sheet->panel());
        b->setObjectName(QString::fromLatin1(e.name));
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(54);
        b->setIconSize(QSize(24, 24));
        Theme::setLook(b, "menuRow largeText medium leftText indent");
        l->addWidget(b);
        // Everything the handler needs is copied, since the table and the arguments are gone by
        // the time of a click. The shared pointer keeps the documents alive as long as the handler
        // exists.
        QObject::connect(b, &QPushButton::clicked, sheet, [guard, documents, order, type = e.type] {
            if (guard) guard->close();
            runInBackground(documents->share(order, type), logBackgroundFailure(QStringLiteral("purchaseOrder.share")));
        });
    }
    // Opened only once all rows are in the panel, whose height is set to fit its content.
    sheet->open();
    return sheet;
}

}  // namespace BonCommandeShareSheet
