#pragma once

#include "foundation/file_picker.h"
#include "hr/hr_sources.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {
class FileStorage;
}

// The signed copies of the employment contracts: picked from the device (a PDF or a photo),
// stored under "rh/contrats/<contract id>/" and deleted by their address. Switching the
// contract's flags is ContratEmployerService's. Putting and removing need the contracts' right.
// The storage and the picker outlive the service.
class RhContratDocumentService {
public:
    static inline const QString kFolder = QStringLiteral("rh/contrats/");

    // files: where the copies go (none: nothing can be stored).
    RhContratDocumentService(HrSources sources, platform::FileStorage* files, FilePicker& picker);

    // "pdf", "jpg", "jpeg", "png".
    static QStringList extensions();
    // One file of those types, in either case.
    static FilePick signedContractPick();
    // "rh/contrats/" + id + "/" + ms + "_" + the name reduced to what a storage path takes.
    static QString storagePath(const QString& contratId, qint64 ms, const QString& fileName);
    // The object an address of ours names under kFolder; none for any other address.
    static std::optional<QString> storagePathOf(const QString& downloadUrl);

    // The picked file; none when cancelled or when the picker failed.
    QCoro::Task<std::optional<PickedFile>> pickSignedContract() const;
    // The stored copy's download address; none when it was not stored (no storage, no contract
    // id, a file of another type, an unreadable file, a refused or failed upload). Throws
    // "permission_denied" without the contracts' right, and the error of asking the address.
    QCoro::Task<std::optional<QString>> uploadSignedContract(QString contratId, PickedFile file) const;
    // Removes the stored copy; an address that names none of ours, or a copy already gone, is
    // let be. Throws only "permission_denied" without the contracts' right.
    QCoro::Task<void> deleteDocument(QString downloadUrl) const;

private:
    HrSources s_;
    platform::FileStorage* files_;
    FilePicker& picker_;
};
