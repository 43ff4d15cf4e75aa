/*
 * Stores signed contracts as files in the storage, gives back their download address and deletes
 * them by that address. A picked file is checked by its extension, put under a path made from the
 * contract id, the time and the file name, and then linked. Deletion works the other way, from
 * address to path, so storagePath and storagePathOf must agree on the path's form.
 */
#include "hr/rh_contrat_document_service.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "hr/hr_rights.h"
#include "platform/file_storage.h"

#include <QDebug>
#include <QFileInfo>
#include <QUrl>

namespace {

// The text after the last dot, in lower case: "Contrat.Final.PDF" gives "pdf". A name without a
// dot, or ending in one, gives an empty text, which the upload refuses.
QString rcdExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// Whatever is neither pdf nor png is taken as JPEG, which holds because the upload has already
// checked the extension. An extension added to extensions() needs its type here.
QString rcdContentType(const QString& extension) {
    if (extension == QLatin1String("pdf")) return QStringLiteral("application/pdf");
    if (extension == QLatin1String("png")) return QStringLiteral("image/png");
    return QStringLiteral("image/jpeg");
}

// A storage path takes ASCII letters, digits, ".", "_" and "-" only.
QString rcdReducedName(const QString& name) {
    QString out;
    // One "_" replaces each character that is not allowed, so the length stays: "Été 2024.pdf"
    // becomes "_t__2024.pdf".
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' || u == '_' || u == '-';
        out += plain ? c : QLatin1Char('_');
    }
    return out;
}

}  // namespace

// files may be null: an upload then returns none and a deletion does nothing.
RhContratDocumentService::RhContratDocumentService(HrSources sources, platform::FileStorage* files, FilePicker& picker)
    : s_(sources), files_(files), picker_(picker) {}

QStringList RhContratDocumentService::extensions() {
    return {QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")};
}

FilePick RhContratDocumentService::signedContractPick() {
    QStringList patterns;
    // Each extension is listed in lower and upper case, because file name patterns are
    // case-sensitive on some systems.
    for (const QString& ext : extensions()) patterns << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
    const QString filter = QStringLiteral("PDF, JPG, PNG (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    return FilePick{FilePick::Kind::files, {filter}, trKey("signed_contract_pick"), false};
}

// For contract "c1" at 1700000000000 ms, "Bail 1.pdf" goes to "c1/1700000000000_Bail_1.pdf" under
// the folder. The time keeps files of the same name apart unless they share a millisecond.
QString RhContratDocumentService::storagePath(const QString& contratId, qint64 ms, const QString& fileName) {
    return kFolder + contratId + QLatin1Char('/') + QString::number(ms) + QLatin1Char('_') + rcdReducedName(fileName);
}

std::optional<QString> RhContratDocumentService::storagePathOf(const QString& downloadUrl) {
    const QUrl url(downloadUrl.trimmed());
    if (!url.isValid()) return std::nullopt;
    // Decoded first, so that a path whose slashes are written as %2F in the address is found too.
    const QString path = url.path(QUrl::FullyDecoded);
    const qsizetype at = path.indexOf(kFolder);
    if (at < 0) return std::nullopt;
    // Only the folder's own objects, whatever else the address would name.
    const QString object = path.mid(at);
    // Three slashes are the folder's own and the one after the contract id, so an object nested
    // deeper is refused.
    if (!platform::isValidStoragePath(object) || object.count(QLatin1Char('/')) != 3) return std::nullopt;
    // The folder must begin a path segment; a match in the middle of a longer name does not count.
    if (at > 0 && path.at(at - 1) != QLatin1Char('/')) return std::nullopt;
    return object;
}

QCoro::Task<std::optional<PickedFile>> RhContratDocumentService::pickSignedContract() const {
    auto picking = FilePicks::chosen(picker_, signedContractPick(), QStringLiteral("signed contract"));
    const std::vector<PickedFile> files = co_await picking;
    if (files.empty()) co_return std::nullopt;
    co_return files.front();
}

QCoro::Task<std::optional<QString>> RhContratDocumentService::uploadSignedContract(QString contratId, PickedFile file) const {
    HrRights::require(s_.session, UserAction::gererContratsEmployes);
    if (!files_ || contratId.isEmpty() || file.path.isEmpty()) co_return std::nullopt;
    // A picked file may come without a name; the last part of its local path then stands in, and
    // the extension is taken from it.
    const QString name = file.name.isEmpty() ? QFileInfo(file.path).fileName() : file.name;
    const QString extension = rcdExtension(name);
    if (!extensions().contains(extension)) co_return std::nullopt;
    const QString path = storagePath(contratId, s_.clock.nowMs(), name);
    // Only the file name was reduced; the contract id went in as it is, so the whole path is
    // checked before use.
    if (!platform::isValidStoragePath(path)) co_return std::nullopt;
    try {
        auto putting = files_->putFile(path, file.path, rcdContentType(extension));
        co_await putting;
    } catch (const std::exception& e) {
        qWarning().noquote() << "signed contract not stored:" << path << e.what();
        co_return std::nullopt;
    }
    // Asked for only once the file is stored, and outside the try, so an error here reaches the
    // caller instead of becoming none.
    auto linking = files_->downloadUrl(path);
    co_return co_await linking;
}

// An address that does not lead into the contracts' folder is ignored, so no other stored file can
// be removed through it. A failed removal is logged and the caller goes on.
QCoro::Task<void> RhContratDocumentService::deleteDocument(QString downloadUrl) const {
    HrRights::require(s_.session, UserAction::gererContratsEmployes);
    const std::optional<QString> path = storagePathOf(downloadUrl);
    if (!files_ || !path) co_return;
    try {
        auto removing = files_->remove(*path);
        co_await removing;
    } catch (const std::exception& e) {
        qWarning().noquote() << "signed contract not deleted:" << *path << e.what();
    }
}
