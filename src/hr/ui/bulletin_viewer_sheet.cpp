/*
 * Builds and opens a sheet that shows one payslip PDF already held as bytes. The panel is filled
 * from top to bottom with the heading, subtitle, download button and preview, and opens once it is
 * complete. Downloading is left to the caller's function, while printing hands on the same bytes
 * that are previewed.
 */
#include "hr/ui/bulletin_viewer_sheet.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "pdf/pdf_printing.h"
#include "pdf/ui/pdf_preview_view.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Wraps ready bytes as a task, the form in which the print callback answers. Taken by value, they
// are kept in the coroutine's own frame.
QCoro::Task<QByteArray> bvsSame(QByteArray bytes) { co_return bytes; }
}  // namespace

namespace BulletinViewerSheet {

BottomSheet* open(QWidget* context, const QByteArray& bytes, const QString& fileName, const QString& subtitle,
                  std::function<void()> onDownload) {
    auto* sheet = new BottomSheet(context, kHeight, BottomSheet::Height::Exact);
    sheet->setObjectName(QStringLiteral("bulletinViewerSheet"));
    QVBoxLayout* l = sheet->panelLayout();
    l->setContentsMargins(0, 0, 0, 8);
    l->setSpacing(4);
    l->addWidget(HeadingKit::sheetHandle());
    QWidget* header = CheckoutUiTheme::sheetHeader(QStringLiteral("picture_as_pdf"), AppTranslations::tr(QStringLiteral("payslip")));
    l->addWidget(header);
    auto* sub = new QLabel(subtitle);
    sub->setObjectName(QStringLiteral("bulletinViewerSubtitle"));
    sub->setContentsMargins(20, 0, 20, 0);
    Theme::setText(sub, 13, 500, Theme::Tone::slate);
    l->addWidget(sub);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(20, 0, 20, 0);
    row->addStretch(1);
    auto* download = new QPushButton(Icons::icon(QStringLiteral("file_download"), Theme::brand, 18), AppTranslations::tr(QStringLiteral("download")));
    download->setObjectName(QStringLiteral("bulletinViewerDownload"));
    Theme::setLook(download, "secondary");
    // With the sheet as context, the connection ends when the sheet does. An empty onDownload
    // leaves the button visible but without effect.
    QObject::connect(download, &QPushButton::clicked, sheet, [onDownload] {
        if (onDownload) onDownload();
    });
    row->addWidget(download);
    l->addLayout(row);
    // The document keeps its own A4 pages whatever format the printer proposes.
    const auto printIt = [bytes, fileName] {
        // Both lambdas hold their own copy of the bytes, since a print can start long after open
        // has returned. QByteArray shares its data, so the copies cost little.
        pdf::LayoutCallback onLayout = [bytes](pdf::PageFormat) { return bvsSame(bytes); };
        runInBackground(DorvikPrinting::layoutPdf(std::move(onLayout), pdf::PageFormat::a4(), fileName),
                        logBackgroundFailure(QStringLiteral("payslip print")));
    };
    PdfPreviewView::Actions tools{printIt, Icons::icon(QStringLiteral("print"), Theme::slateDark, 22),
                                  Icons::icon(QStringLiteral("file_upload"), Theme::slateDark, 22),
                                  AppTranslations::tr(QStringLiteral("print")), AppTranslations::tr(QStringLiteral("share"))};
    auto* preview = new PdfPreviewView(bytes, fileName, tools);
    // The pages fill nine tenths of the width, centred.
    auto* centred = new QHBoxLayout;
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addStretch(1);
    // Stretches of 1, 18 and 1 give the preview 18 / 20 of the width.
    centred->addWidget(preview, 18);
    centred->addStretch(1);
    l->addLayout(centred, 1);
    sheet->open();
    return sheet;
}

}  // namespace BulletinViewerSheet
