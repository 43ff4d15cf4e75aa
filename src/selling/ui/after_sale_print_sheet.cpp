/*
 * Ties the general print sheet to one order, whose ports supply the actions, and wraps it in a
 * coroutine that opens it and waits for its result.
 */
#include "selling/ui/after_sale_print_sheet.h"

#include "foundation/app_translations.h"
#include "selling/after_sale_print_ports.h"

#include <QPointer>

AfterSalePrintSheet::AfterSalePrintSheet(Commande commande, std::shared_ptr<PrintingServices> printing, QWidget* host)
    : PrintActionSheet(AppTranslations::tr(QStringLiteral("print_invoice_title")),
                       afterSalePrintPorts(std::move(commande), std::move(printing)), {}, host) {
    setObjectName(QStringLiteral("afterSalePrintSheet"));
}

namespace AfterSalePrintSheetUi {

QCoro::Task<void> show(Commande commande, std::shared_ptr<PrintingServices> printing, QWidget* host) {
    auto* sheet = new AfterSalePrintSheet(std::move(commande), std::move(printing), host);
    QPointer<AfterSalePrintSheet> guard(sheet);
    sheet->open();
    QCoro::Task<QVariant> closed = sheet->result();
    // The result is awaited but not passed on: the caller learns that the sheet closed, not what
    // was chosen.
    co_await closed;
}

}  // namespace AfterSalePrintSheetUi
