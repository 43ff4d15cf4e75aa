/*
 * Picks property photos and lease files on the device, stores them and removes them again. An
 * upload checks the user's rights, builds a path from a reduced file name and hands it to put(),
 * which returns a download address. deleteDocument() goes the other way: storagePathOf() recovers
 * the path from that address. The path builders and storagePathOf() must therefore agree on the
 * folders and on the depth below them. Storage errors are logged and end as an empty result,
 * whereas a missing right throws.
 */
#include "real_estate/immobilier_document_service.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/file_texts.h"
#include "platform/file_storage.h"
#include "real_estate/immo_errors.h"

#include <QDebug>
#include <QFileInfo>
#include <QUrl>

namespace {

// Matches lower-case extensions only. Any other extension gets the generic binary type, so the
// upload still goes ahead.
QString idsContentType(const QString& name) {
    const QString ext = FileTexts::getFileExtension(name);
    if (ext == QLatin1String("pdf")) return QStringLiteral("application/pdf");
    if (ext == QLatin1String("doc")) return QStringLiteral("application/msword");
    if (ext == QLatin1String("docx")) return QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return QStringLiteral("image/jpeg");
    if (ext == QLatin1String("png")) return QStringLiteral("image/png");
    return QStringLiteral("application/octet-stream");
}

// A storage path takes ASCII letters, digits, ".", "_" and "-" only.
QString idsReducedName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' || u == '_' || u == '-';
        // One "_" replaces each UTF-16 unit, so "Bail été.pdf" becomes "Bail__t_.pdf" and
        // different names can end up equal. A "/" is replaced too, which keeps a file name from
        // adding a level to the path.
        out += plain ? c : QLatin1Char('_');
    }
    return out;
}

// Builds a single filter with each pattern in both cases, for file systems that tell them apart.
// "pdf" and "doc" give "PDF, DOC (*.pdf *.PDF *.doc *.DOC)".
FilePick idsFilesOf(const QStringList& extensions, const QString& titleKey, bool several) {
    QStringList patterns;
    for (const QString& ext : extensions) patterns << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
    QStringList upper;
    for (const QString& ext : extensions) upper << ext.toUpper();
    return FilePick{FilePick::Kind::files, {upper.join(QStringLiteral(", ")) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')')},
                    titleKey, several};
}

}  // namespace

ImmobilierDocumentService::ImmobilierDocumentService(ImmoSources sources, platform::FileStorage* files, FilePicker& picker)
    : s_(sources), files_(files), picker_(picker) {}

QStringList ImmobilierDocumentService::documentExtensions() {
    return {QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
            QStringLiteral("png")};
}

QString ImmobilierDocumentService::getFileIcon(const QString& nameOrUrl) {
    const QString ext = FileTexts::getFileExtension(nameOrUrl);
    if (ext == QLatin1String("pdf")) return QStringLiteral(u"\U0001F4C4");
    if (ext == QLatin1String("doc") || ext == QLatin1String("docx")) return QStringLiteral(u"\U0001F4DD");
    // U+FE0F after the picture asks for its coloured emoji form instead of the plain text one.
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("png")) return QStringLiteral(u"\U0001F5BC\uFE0F");
    return QStringLiteral(u"\U0001F4C1");
}

// Id "b1", stamp 1000 and "vue mer.jpg" give "immobilier/biens/b1/1000_vue_mer.jpg". The id goes
// in unreduced, so it must not contain a "/".
QString ImmobilierDocumentService::storagePathBien(const QString& bienId, qint64 ms, const QString& fileName) {
    return kBiensFolder + bienId + QLatin1Char('/') + QString::number(ms) + QLatin1Char('_') + idsReducedName(fileName);
}

QString ImmobilierDocumentService::storagePathContrat(const QString& ownerId, const QString& fileName) {
    return kContratsFolder + ownerId + QLatin1Char('/') + idsReducedName(fileName);
}

// Works on the decoded path, so an object name written with "%2F" is found as well, and the query
// part is left out.
std::optional<QString> ImmobilierDocumentService::storagePathOf(const QString& downloadUrl) {
    const QUrl url(downloadUrl.trimmed());
    if (!url.isValid()) return std::nullopt;
    const QString path = url.path(QUrl::FullyDecoded);
    for (const QString& folder : {kBiensFolder, kContratsFolder}) {
        const qsizetype at = path.indexOf(folder);
        if (at < 0) continue;
        // The folder must begin a path segment: "/ximmobilier/biens/" is not taken for ours.
        if (at > 0 && path.at(at - 1) != QLatin1Char('/')) continue;
        // Only the folder's own objects, whatever else the address would name.
        const QString object = path.mid(at);
        // Exactly three slashes means folder, id and file name, as in
        // "immobilier/biens/b1/1000_a.jpg". A shorter or deeper path is refused.
        if (!platform::isValidStoragePath(object) || object.count(QLatin1Char('/')) != 3) return std::nullopt;
        return object;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<PickedFile>> ImmobilierDocumentService::pickImage() const {
    auto picking = FilePicks::chosen(picker_, FilePick{FilePick::Kind::picture, {}, trKey("immo_pick_image"), false},
                                     QStringLiteral("property picture"));
    const std::vector<PickedFile> files = co_await picking;
    if (files.empty()) co_return std::nullopt;
    co_return files.front();
}

QCoro::Task<std::optional<QList<PickedFile>>> ImmobilierDocumentService::pickDocuments() const {
    auto picking = FilePicks::chosen(picker_, idsFilesOf(documentExtensions(), trKey("immo_pick_documents"), true),
                                     QStringLiteral("lease documents"));
    const std::vector<PickedFile> files = co_await picking;
    // An empty choice becomes no value, so a list that is returned always holds at least one file.
    if (files.empty()) co_return std::nullopt;
    co_return QList<PickedFile>(files.begin(), files.end());
}

// If the clock reads 1000 three times, the stamps are 1000, 1001 and 1002. A clock set back also
// continues from the last stamp, so this service never gives the same one twice.
qint64 ImmobilierDocumentService::nextStamp() const {
    const qint64 now = s_.clock.nowMs();
    lastStamp_ = now > lastStamp_ ? now : lastStamp_ + 1;
    return lastStamp_;
}

// The parameters are taken by value because the coroutine can outlive the caller's own variables.
// A missing right is thrown when the task is awaited, and is checked before the empty id or path.
QCoro::Task<std::optional<QString>> ImmobilierDocumentService::uploadBienImage(QString bienId, PickedFile file) const {
    ImmoErrors::requireAny(s_.session,
                           {UserAction::ajouterModifierBiens, UserAction::gererBiensImmobiliers, UserAction::genererDocumentsImmobiliers});
    if (bienId.isEmpty() || file.path.isEmpty()) co_return std::nullopt;
    const QString name = file.name.isEmpty() ? QFileInfo(file.path).fileName() : file.name;
    auto putting = put(storagePathBien(bienId, nextStamp(), name), file);
    co_return co_await putting;
}

QCoro::Task<std::optional<QString>> ImmobilierDocumentService::uploadDocument(QString ownerId, PickedFile file) const {
    ImmoErrors::requireAny(s_.session, {UserAction::genererDocumentsImmobiliers});
    if (ownerId.isEmpty() || file.path.isEmpty()) co_return std::nullopt;
    const QString name = file.name.isEmpty() ? QFileInfo(file.path).fileName() : file.name;
    // The path carries no stamp, so sending the same name again for one owner targets the same
    // object.
    auto putting = put(storagePathContrat(ownerId, name), file);
    co_return co_await putting;
}

// An address comes back only if both the upload and the request for the link succeed. The content
// type is read from the path, whose reduced name still has its extension.
QCoro::Task<std::optional<QString>> ImmobilierDocumentService::put(QString path, PickedFile file) const {
    if (!files_ || !platform::isValidStoragePath(path)) co_return std::nullopt;
    try {
        auto putting = files_->putFile(path, file.path, idsContentType(path));
        co_await putting;
        auto linking = files_->downloadUrl(path);
        const QString url = co_await linking;
        co_return url;
    } catch (const std::exception& e) {
        qWarning().noquote() << "real-estate file not stored:" << path << e.what();
    }
    co_return std::nullopt;
}

// An address that storagePathOf() does not recognise ends the call quietly, and a failed removal
// is only logged, so callers cannot tell from the result whether anything was deleted.
QCoro::Task<void> ImmobilierDocumentService::deleteDocument(QString downloadUrl) const {
    const std::optional<QString> path = storagePathOf(downloadUrl);
    if (!files_ || !path) co_return;
    try {
        auto removing = files_->remove(*path);
        co_await removing;
    } catch (const std::exception& e) {
        qWarning().noquote() << "real-estate file not deleted:" << *path << e.what();
    }
}
