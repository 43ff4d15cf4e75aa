#pragma once

#include "real_estate/immobilier_document_service.h"
#include "real_estate/real_estate_sources.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

class FilePicker;
namespace pdf {
class PrintService;
}
namespace platform {
class FileStorage;
class HttpClient;
}  // namespace platform

// The attachments of a real-estate record without their widgets: its stored addresses, the
// uploads of the files picked, the removals and the openings. It never writes the record: each
// new list goes to the record's writer, also when the section that started an upload has gone
// (the upload's task keeps the state alive until it ends).
class ImmoDocumentsState : public QObject {
    Q_OBJECT
public:
    struct Setup {
        QString recordId;  // empty: the record is not saved yet
        QStringList urls;
        std::function<void(QStringList)> onChanged;  // the record's writer
        bool contratDocuments = false;               // lease documents, else property images
        bool photo = false;                          // one image at a time, else several documents
    };
    // What the view shows once an operation ends; texts are fixed French.
    struct Outcome {
        enum class Kind { nothing, done, failed } kind = Kind::nothing;
        QString message;
        QString title;
    };
    // What the sources name outlives the state.
    struct Services {
        ImmoSources immo;
        platform::FileStorage* files;
        FilePicker& picker;
        platform::HttpClient& http;
        pdf::PrintService& share;  // opens the written copies
    };

    inline static const QString titre = QStringLiteral("Documents");
    inline static const QString nonEnregistre = QStringLiteral("Enregistrez d'abord pour ajouter des fichiers.");
    inline static const QString confirmationSuppression =
        QStringLiteral("Supprimer ce fichier ? Le document stocké sera supprimé définitivement.");
    inline static const QString ouvertureImpossible = QStringLiteral("Impossible d'ouvrir ce fichier.");

    ImmoDocumentsState(Services services, Setup setup, QObject* parent = nullptr);
    ~ImmoDocumentsState() override;

    const QStringList& urls() const { return urls_; }
    // The list the record stored, when its parent shows it afresh.
    void setUrls(QStringList urls);
    bool saved() const { return !setup_.recordId.isEmpty(); }
    bool photo() const { return setup_.photo; }
    bool uploading() const { return uploading_; }
    // Adding and removing need the right to make documents; opening, to consult them.
    bool canAdd() const;
    bool canRemove() const { return canAdd(); }
    bool canOpen() const;
    // Disabled while an upload runs: its list is handed over whole when it ends.
    bool removeEnabled() const { return canRemove() && !uploading_; }
    bool openEnabled() const { return canOpen() && !uploading_; }

    // The address's last segment, without its query or fragment.
    static QString fileName(const QString& url);
    static QString fileIcon(const QString& url) { return ImmobilierDocumentService::getFileIcon(fileName(url)); }

    // Picks, then uploads in the order chosen (a failed one is skipped), then hands the longer
    // list over; "N fichier(s) ajouté(s)". Static: the task owns the state until it ends.
    static QCoro::Task<Outcome> pickAndUpload(std::shared_ptr<ImmoDocumentsState> self);
    // After the person confirmed: the shorter list handed over first, then the stored file deleted.
    static QCoro::Task<void> remove(std::shared_ptr<ImmoDocumentsState> self, QString url);
    // Our storage's address read through it, an http(s) one through the bounded outside fetch,
    // written to a temporary file opened by the system; any other address: nothing.
    static QCoro::Task<Outcome> open(std::shared_ptr<ImmoDocumentsState> self, QString url);

signals:
    void changed();

private:
    void setUploading(bool on);
    void handOver(QStringList urls);

    Services services_;
    Setup setup_;
    ImmobilierDocumentService documents_;
    QStringList urls_;
    bool picking_ = false;
    bool uploading_ = false;
};
