/*
 * Turns picked receipts into stored objects and gives back the address of each. A file is read
 * whole, made smaller when it is a picture, given a path of its own and uploaded, one file after
 * another. A file that cannot be read or stored yields an empty result instead of an exception, so
 * the rest of a batch goes on. The one piece of changing state is the last stamp, which uploads
 * through the same service object share to keep their paths distinct.
 */
#include "suppliers/fournisseur_document_service.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/file_texts.h"
#include "foundation/picture_preparation.h"
#include "platform/file_storage.h"
#include "suppliers/fournisseur_document.h"
#include "suppliers/livraison_fournisseur.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kOctetStream = QStringLiteral("application/octet-stream");
}  // namespace

FournisseurDocumentService::FournisseurDocumentService(platform::FileStorage& files, const platform::Clock& clock)
    : files_(files), clock_(clock) {}

QString FournisseurDocumentService::getFileExtension(const QString& name) { return FileTexts::getFileExtension(name); }

QString FournisseurDocumentService::contentTypeForFile(const QString& name) {
    // Types without a line below, such as gif or webp, are stored as plain bytes under the
    // octet-stream type.
    const QString ext = getFileExtension(name);
    if (ext == QLatin1String("pdf")) return QStringLiteral("application/pdf");
    if (ext == QLatin1String("doc")) return QStringLiteral("application/msword");
    if (ext == QLatin1String("docx"))
        return QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return QStringLiteral("image/jpeg");
    if (ext == QLatin1String("png")) return QStringLiteral("image/png");
    return kOctetStream;
}

QString FournisseurDocumentService::getFileIcon(const QString& name) {
    const QString ext = getFileExtension(name);
    if (ext == QLatin1String("pdf")) return QStringLiteral(u"\U0001F4C4");
    if (ext == QLatin1String("doc") || ext == QLatin1String("docx")) return QStringLiteral(u"\U0001F4DD");
    // gif and webp are not among isImageFile's kinds, so they get the paperclip.
    if (isImageFile(name)) return QStringLiteral(u"\U0001F5BC\uFE0F");
    return QStringLiteral(u"\U0001F4CE");
}

bool FournisseurDocumentService::isImageFile(const QString& name) {
    const QString ext = getFileExtension(name);
    return ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("png");
}

QString FournisseurDocumentService::storageName(const QString& fileName) {
    QString out;
    out.reserve(fileName.size());
    for (const QChar c : fileName) {
        const char16_t u = c.unicode();
        // The test runs on each UTF-16 unit, so the length does not change: "reçu 1.pdf" becomes
        // "re_u_1.pdf", and an emoji made of two units becomes "__".
        const bool kept = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' ||
                          u == '_' || u == '-';
        out += kept ? c : QLatin1Char('_');
    }
    return out;
}

std::optional<PreparedUpload> FournisseurDocumentService::compressImage(const QByteArray& bytes, const QString& name) {
    const PicturePreparation::JpegBound bound{PicturePreparation::JpegBound::Side::longer, true};
    std::optional<QByteArray> jpeg = PicturePreparation::narrowedJpeg(bytes, kMaxSide, kJpegQuality, bound);
    // None is no failure here: prepareFileForUpload then sends the original bytes.
    if (!jpeg) return std::nullopt;
    // Only the last extension is replaced: "scan.v2.png" becomes "scan.v2.jpg". The name has to
    // follow the new content, since the bytes are now JPEG whatever they were before.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return PreparedUpload{std::move(*jpeg), QStringLiteral("image/jpeg"),
                          (dot < 0 ? name : name.left(dot)) + QStringLiteral(".jpg")};
}

std::optional<PreparedUpload> FournisseurDocumentService::prepareFileForUpload(const PickedFile& file) {
    if (file.path.isEmpty()) return std::nullopt;
    QFile f(file.path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = f.readAll();
    // A read that broke off would otherwise be stored as a cut receipt that looks complete.
    if (f.error() != QFileDevice::NoError) return std::nullopt;
    // compressImage takes the bytes by const reference, so they are still whole for the fallback
    // below, which keeps the picked name and the type that goes with it.
    if (isImageFile(file.name))
        if (std::optional<PreparedUpload> smaller = compressImage(bytes, file.name)) return smaller;
    return PreparedUpload{std::move(bytes), contentTypeForFile(file.name), file.name};
}

QStringList FournisseurDocumentService::receiptExtensions() {
    return {QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx"),
            QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")};
}

FilePick FournisseurDocumentService::receiptPick() {
    QStringList patterns;
    // Each extension goes in twice, so the filter's list begins "*.pdf *.PDF *.doc *.DOC".
    for (const QString& ext : receiptExtensions()) patterns << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
    const QString filter = AppTranslations::tr(QStringLiteral("supplier_receipt_files")) + QStringLiteral(" (") +
                           patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    return FilePick{FilePick::Kind::files, {filter}, trKey("supplier_receipt_pick"), true};
}

QCoro::Task<std::optional<QList<PickedFile>>> FournisseurDocumentService::pickDocuments(FilePicker& picker) {
    auto picking = FilePicks::chosen(picker, receiptPick(), QStringLiteral("receipt"));
    const std::vector<PickedFile> files = co_await picking;
    // An empty choice becomes none, so a caller given a list has at least one file in it.
    if (files.empty()) co_return std::nullopt;
    co_return QList<PickedFile>(files.begin(), files.end());
}

qint64 FournisseurDocumentService::nextStamp() const {
    // The clock is followed unless it has not moved past the last stamp. With a last stamp of
    // 1000, a clock at 1000 gives 1001; if the clock is then set back to 900, the next is 1002.
    // The stamp is taken and recorded without a wait in between, so uploads interleaved on one
    // thread cannot get the same one.
    lastStamp_ = qMax(clock_.nowMs(), lastStamp_ + 1);
    return lastStamp_;
}

QCoro::Task<std::optional<QString>> FournisseurDocumentService::uploadRecu(QString shopId, PickedFile file,
                                                                            QString livraisonId) const {
    // An empty id would leave an empty folder name in the path, so nothing is read or sent.
    if (shopId.isEmpty() || livraisonId.isEmpty()) co_return std::nullopt;
    const std::optional<PreparedUpload> prepared = prepareFileForUpload(file);
    if (!prepared) co_return std::nullopt;
    // Shop "s1", delivery "l7", stamp 1700 and "reçu.pdf" give
    // "fournisseurs/livraisons/s1/l7/1700_re_u.pdf".
    const QString path = kFolder + shopId + QLatin1Char('/') + livraisonId + QLatin1Char('/') +
                         QString::number(nextStamp()) + QLatin1Char('_') + storageName(prepared->fileName);
    // Only the file name went through storageName; the two ids are used as given, so the finished
    // path is checked before the upload.
    if (!platform::isValidStoragePath(path)) co_return std::nullopt;
    try {
        // The address is asked for once the write has finished. Both waits sit inside the try, so
        // a failure of either gives none.
        auto putting = files_.putBytes(path, prepared->bytes, prepared->contentType);
        co_await putting;
        auto linking = files_.downloadUrl(path);
        co_return co_await linking;
    } catch (const std::exception& e) {
        // The caller goes on with the next file; the person sees the receipts that made it.
        qWarning().noquote() << "receipt not stored:" << path << e.what();
        co_return std::nullopt;
    }
}

QCoro::Task<QList<RecuUpload>> FournisseurDocumentService::uploadRecus(QString shopId, QString livraisonId,
                                                                       QList<PickedFile> files) const {
    QList<RecuUpload> out;
    for (const PickedFile& file : files) {
        // Awaited inside the loop: one file is prepared and sent at a time, and the entries keep
        // the order of the pick.
        auto uploading = uploadRecu(shopId, file, livraisonId);
        const std::optional<QString> url = co_await uploading;
        if (url) out.push_back(RecuUpload{file.name, *url});
    }
    co_return out;
}

QCoro::Task<QList<RecuUpload>> FournisseurDocumentService::uploadRecus(const LivraisonFournisseur& livraison,
                                                                       QList<PickedFile> files) const {
    // The delivery is read only to make these arguments. The inner call holds its own copies of
    // the ids and files, so the upload does not lean on the reference while it waits.
    auto uploading = uploadRecus(FournisseurDocument::idOf(livraison.boutique), livraison.id, std::move(files));
    co_return co_await uploading;
}
