#pragma once

#include "foundation/file_picker.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class LivraisonFournisseur;
namespace platform {
class Clock;
class FileStorage;
}  // namespace platform

// A picked receipt made ready to store: its bytes, their content type and the name its stored
// object ends with (a re-encoded picture's ends in ".jpg").
struct PreparedUpload {
    QByteArray bytes;
    QString contentType;
    QString fileName;
};

// One stored receipt as the delivery lists it: the picked name and the object's address.
struct RecuUpload {
    QString nom;
    QString url;
};

// A delivery's receipt files: their types, their preparation (photos made small) and their
// storage under "fournisseurs/livraisons/<shop id>/<delivery id>/". Writes no document: the
// caller lists each stored file with LivraisonFournisseurData::ajouterRecu.
class FournisseurDocumentService {
public:
    static inline const QString kFolder = QStringLiteral("fournisseurs/livraisons/");
    static constexpr int kMaxSide = 2048;
    static constexpr int kJpegQuality = 88;

    // clock dates the stored objects' names; both outlive the service. Made once by the wiring
    // and shared, so that its names never repeat.
    FournisseurDocumentService(platform::FileStorage& files, const platform::Clock& clock);

    // After the last "." lower-cased; the whole name lower-cased when it has none.
    static QString getFileExtension(const QString& name);
    static QString contentTypeForFile(const QString& name);
    // One emoji: page for PDF, memo for Word, framed picture for jpg/jpeg/png, else a paperclip.
    static QString getFileIcon(const QString& name);
    // The pictures re-encoded before storing: jpg, jpeg, png.
    static bool isImageFile(const QString& name);
    // The name as our storage accepts it: anything but ASCII letters, digits, ".", "_" and "-"
    // becomes "_" (so a "/" makes no folder).
    static QString storageName(const QString& fileName);

    // A JPEG of the picture at most kMaxSide on its longer side, named after it with ".jpg";
    // none when the bytes are to be stored as they are (no picture, or not made smaller).
    static std::optional<PreparedUpload> compressImage(const QByteArray& bytes, const QString& name);
    // The file read whole from its path; none when it has no path or cannot be read.
    static std::optional<PreparedUpload> prepareFileForUpload(const PickedFile& file);

    // The receipts' types, lower-case, in the dialog's order.
    static QStringList receiptExtensions();
    // Several files of those types, in either case ("Scan.PNG"): the file systems match names as
    // they are written.
    static FilePick receiptPick();
    // The picker's files in its order; none when cancelled or when the picker failed.
    static QCoro::Task<std::optional<QList<PickedFile>>> pickDocuments(FilePicker& picker);

    // The stored object's address; none when nothing was stored (an empty id, an unreadable
    // file, a refused or failed upload). Never throws.
    QCoro::Task<std::optional<QString>> uploadRecu(QString shopId, PickedFile file, QString livraisonId) const;
    // Each file in turn, the ones not stored left out; the entries keep the picked names.
    QCoro::Task<QList<RecuUpload>> uploadRecus(QString shopId, QString livraisonId, QList<PickedFile> files) const;
    // The delivery's shop and id.
    QCoro::Task<QList<RecuUpload>> uploadRecus(const LivraisonFournisseur& livraison, QList<PickedFile> files) const;

private:
    // Now in milliseconds, past the last one this service named a file by: two files of one
    // name stored within a millisecond would otherwise share a path, the second replacing the
    // first under both entries.
    qint64 nextStamp() const;

    platform::FileStorage& files_;
    const platform::Clock& clock_;
    mutable qint64 lastStamp_ = 0;
};
