#pragma once

#include "foundation/file_picker.h"
#include "real_estate/real_estate_sources.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {
class FileStorage;
}

// Property photos under "immobilier/biens/<id>/<ms>_<name>" (each kept) and lease documents under
// "immobilier/contrats/<id>/<name>" (one of a name replaces the last), picked from the device and
// deleted by their address. The records list the addresses themselves. The storage and the
// picker outlive the service.
class ImmobilierDocumentService {
public:
    static inline const QString kBiensFolder = QStringLiteral("immobilier/biens/");
    static inline const QString kContratsFolder = QStringLiteral("immobilier/contrats/");

    // files: where the files go (none: nothing can be stored).
    ImmobilierDocumentService(ImmoSources sources, platform::FileStorage* files, FilePicker& picker);

    // "pdf", "doc", "docx", "jpg", "jpeg", "png".
    static QStringList documentExtensions();
    // "📄" for pdf, "📝" for doc and docx, "🖼️" for jpg, jpeg and png, else "📁".
    static QString getFileIcon(const QString& nameOrUrl);
    static QString storagePathBien(const QString& bienId, qint64 ms, const QString& fileName);
    static QString storagePathContrat(const QString& ownerId, const QString& fileName);
    // The object an address of ours names under either folder; none for any other address.
    static std::optional<QString> storagePathOf(const QString& downloadUrl);

    // None when cancelled or when the picker failed.
    QCoro::Task<std::optional<PickedFile>> pickImage() const;
    QCoro::Task<std::optional<QList<PickedFile>>> pickDocuments() const;

    // The stored file's download address; none when nothing was stored (no storage, no id, an
    // unreadable file, a refused or failed upload). Throws "Permission refusée." without
    // ajouterModifierBiens, gererBiensImmobiliers or genererDocumentsImmobiliers.
    QCoro::Task<std::optional<QString>> uploadBienImage(QString bienId, PickedFile file) const;
    // The same for a lease document; needs genererDocumentsImmobiliers.
    QCoro::Task<std::optional<QString>> uploadDocument(QString ownerId, PickedFile file) const;
    // Removes the stored file; every failure (gone already, another store's address) is let be.
    QCoro::Task<void> deleteDocument(QString downloadUrl) const;

private:
    QCoro::Task<std::optional<QString>> put(QString path, PickedFile file) const;
    // Now in milliseconds, past the last one used: two photos of one name sent within one
    // millisecond would otherwise share a path.
    qint64 nextStamp() const;

    ImmoSources s_;
    platform::FileStorage* files_;
    FilePicker& picker_;
    mutable qint64 lastStamp_ = 0;
};
