/*
 * Builds the print options sheet, opens it and returns it at once, without waiting for a choice.
 * The answer arrives later as the value the sheet closes with, so the caller has to read that
 * index against the same options in the same order.
 */
#include "expenses/ui/depense_print_sheet.h"

#include "expenses/ui/depense_entry_sheet.h"
#include "foundation/app_translations.h"
#include "ui/bottom_sheet.h"
#include "ui/heading_kit.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace DepensePrintSheet {
namespace {
const QColor kSheetGreen(0xFF0B8E36);
}

BottomSheet* show(QWidget* host, const std::vector<DepensePageState::PrintOption>& options) {
    auto* sheet = new BottomSheet(host, 0.9, BottomSheet::Height::Exact);
    sheet->setObjectName(QStringLiteral("depensePrintSheet"));
    sheet->setMaxPanelWidth(640);
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(16, 0, 16, 16);
    v->setSpacing(12);
    v->addWidget(HeadingKit::sheetHandle());
    auto* title = new QLabel(QStringLiteral("Options d'impression"), content);
    title->setObjectName(QStringLiteral("printSheetTitle"));
    Theme::setText(title, Theme::tokens().type.title, 700, Theme::Tone::ink);
    v->addWidget(title);
    // The callbacks below reach the sheet through this guard, so a click that comes once the sheet
    // is destroyed does nothing.
    QPointer<BottomSheet> s(sheet);
    for (size_t i = 0; i < options.size(); ++i) {
        const DepensePageState::PrintOption& o = options[i];
        // The position is captured by value because the callback runs long after the loop: the
        // second row closes the sheet with 1.
        v->addWidget(DepenseEntrySheet::actionChoice(
            kSheetGreen, o.icon, [s, i] { if (s) s->close(int(i)); }, o.subtitle, o.title,
            QStringLiteral("printOption%1").arg(i), true));
    }
    // Takes up the spare height of the fixed-height panel, which keeps the cancel button at the
    // bottom when there are few options.
    v->addStretch(1);
    auto* cancel = new QPushButton(AppTranslations::tr(QStringLiteral("cancel")), content);
    cancel->setObjectName(QStringLiteral("printSheetCancel"));
    Theme::setLook(cancel, "outlined");
    cancel->setCursor(Qt::PointingHandCursor);
    QObject::connect(cancel, &QPushButton::clicked, sheet, [s] { if (s) s->close(); });
    v->addWidget(cancel);
    sheet->panelLayout()->addWidget(content, 1);
    sheet->open();
    return sheet;
}

}  // namespace DepensePrintSheet
