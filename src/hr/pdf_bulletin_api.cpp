/*
 * Builds a payslip's PDF and sends it to the printer or to a download. generate calls
 * buildDocument, which settles the layout, then the logo, and only then draws. A missing logo does
 * not stop the payslip, whereas a failure in the fonts, the layout or the output reaches the
 * caller.
 */
#include "hr/pdf_bulletin_api.h"

#include "foundation/collections.h"
#include "foundation/offline_safe.h"
#include "hr/bulletin_pdf_shared.h"
#include "hr/bulletin_template_service.h"
#include "pdf/file_handle_api.h"
#include "pdf/pdf_fonts.h"
#include "pdf/pdf_image_bytes.h"
#include "session/api_service.h"
#include "session/boutique_keys.h"

QCoro::Task<pdf::Document> PdfBulletinApi::buildDocument(Bulletin bulletin, std::optional<BulletinTemplateDefinition> layout) const {
    (void)pdf::PdfFontTheme::load();
    if (!layout) {
        auto resolve = BulletinTemplateService(s_).resolveForBulletin(bulletin);
        layout = co_await resolve;
    }
    auto logoLoad = loadLogoBytes(bulletin);
    std::optional<QByteArray> logo = co_await logoLoad;
    const BulletinPdfContext ctx = BulletinPdfShared::buildContext(bulletin, std::move(logo), *layout);
    co_return BulletinPdfShared::document(ctx);
}

QCoro::Task<void> PdfBulletinApi::generate(Bulletin bulletin, ApiFeedback& feedback, bool download,
                                           std::optional<BulletinTemplateDefinition> layout) const {
    // Declared first so that it covers both the build and the output; its destructor runs when the
    // coroutine ends, by return or by exception.
    ScopedWait wait(feedback);
    // Taken before the payslip is moved into the build, after which its month and name could no
    // longer be read.
    const QString name = fileName(bulletin);
    auto build = buildDocument(std::move(bulletin), std::move(layout));
    pdf::Document document = co_await build;
    auto out = FileHandleApi::printDocument(name, std::move(document), download);
    co_await out;
}

QCoro::Task<std::optional<QByteArray>> PdfBulletinApi::loadLogoBytes(Bulletin bulletin) const {
    const docdb::Map& shop = bulletin.employe.boutique;
    auto embedded = PdfImageBytes::prepare(http_, shop.value(BoutiqueKeys::logo));
    std::optional<QByteArray> bytes = co_await embedded;
    // A usable logo in the payslip's own copy wins, and the shop's document is then not read.
    if (bytes) co_return bytes;
    const docdb::Value id = shop.value(BoutiqueKeys::id);
    // Without a text id there is no document to look up.
    if (!id.isString() || id.toString().isEmpty()) co_return std::nullopt;
    docdb::Value stored;
    try {
        auto read = getDocOfflineSafe(s_.guard, s_.db.collection(Collections::boutiques).doc(id.toString()));
        const docdb::DocumentSnapshot snap = co_await read;
        if (!snap.exists()) co_return std::nullopt;
        stored = snap.data().value(BoutiqueKeys::logo);
    } catch (const std::exception&) {
        // A payslip prints without its logo rather than not at all.
        co_return std::nullopt;
    }
    auto live = PdfImageBytes::prepare(http_, stored);
    std::optional<QByteArray> fromShop = co_await live;
    co_return fromShop;
}

QString PdfBulletinApi::fileName(const Bulletin& bulletin) {
    return QStringLiteral("bulletin_") + bulletin.periode + QLatin1Char('_') + QString::number(bulletin.annee) + QLatin1Char('_') +
           bulletin.employe.nom;
}
