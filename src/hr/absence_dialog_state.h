#pragma once

#include "foundation/file_picker.h"
#include "hr/absence.h"
#include "hr/absence_service.h"
#include "hr/employer.h"
#include "hr/hr_sources.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {
class FileStorage;
class HttpClient;
}  // namespace platform

// What the absence form is given by the wiring.
struct AbsenceDialogSources {
    HrSources hr;
    platform::FileStorage* files;  // none: no document can be sent
    FilePicker& picker;
    // Documents whose address is not of our storage.
    platform::HttpClient& http;
};

// The absence form without its widgets: the kind, the two days and the comment (an edit starts
// from the stored ones), the justifying document picked (sent under the absence's id, made
// before its first write), the save, and the download of the document already stored. A
// failed send or save says why and keeps what was typed.
class AbsenceDialogState : public QObject {
    Q_OBJECT
public:
    static inline const QStringList kExtensions{QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx"),
                                                QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")};

    // A save's or a download's end: the toast's text and title when there is one to show.
    struct Outcome {
        enum class Kind { invalid, done, failed, cancelled };
        Kind kind = Kind::invalid;
        QString message;
        QString title;
        bool done() const { return kind == Kind::done; }
    };

    AbsenceDialogState(AbsenceDialogSources sources, Employer employee, std::optional<Absence> absence, QObject* parent = nullptr);

    bool editing() const { return existing_.has_value(); }
    const std::optional<Absence>& existing() const { return existing_; }
    const Employer& employee() const { return employee_; }
    // The absence's id: the stored one's, else made now for the new one.
    const QString& absenceId() const { return id_; }
    QString titleKey() const;
    QString saveKey() const;

    // ---- Fields ("type", "date_debut", "date_fin", "commentaire")
    std::optional<TypeAbsence> type() const { return type_; }
    void setType(std::optional<TypeAbsence> type);
    std::optional<QDate> dateDebut() const { return debut_; }
    void setDateDebut(std::optional<QDate> date);
    std::optional<QDate> dateFin() const { return fin_; }
    void setDateFin(std::optional<QDate> date);
    const QString& commentaire() const { return commentaire_; }
    void setCommentaire(const QString& text);
    QString errorOf(const QString& field) const { return errors_.value(field); }
    // Every field checked; an end before the start is refused on "date_fin".
    bool validate();

    // ---- The justifying document
    // The stored one's address, and its name as a download writes it.
    std::optional<QString> storedDocument() const;
    QString storedDocumentName() const;
    const std::optional<PickedFile>& picked() const { return picked_; }
    // "Ajouter un document" until a file is picked, then its name.
    QString documentButtonText() const;
    // One file of kExtensions; a cancelled pick changes nothing. Empty when picked or cancelled,
    // else why the file is refused.
    QCoro::Task<QString> pickDocument();
    // "absences/" + id + "/" + ms + "_" + the name in the letters a storage path takes.
    static QString storagePath(const QString& absenceId, qint64 ms, const QString& fileName);

    // The document sent (when picked), then the absence created or updated. On failure nothing
    // typed is lost.
    QCoro::Task<Outcome> save();
    bool saving() const { return saving_; }

    // Asks a folder, reads the address (our storage's through the storage, any other only over
    // http(s) within the outside bounds) and writes it there under the address's last segment,
    // a plain file name. A cancelled choice: cancelled.
    QCoro::Task<Outcome> downloadDocument(QString url);
    // The text after the last "/" of the address's path, without its query, as a plain file name.
    static QString downloadName(const QString& url);

signals:
    void changed();
    void errorsChanged();
    void savingChanged(bool saving);

private:
    QCoro::Task<QString> upload();
    QCoro::Task<QByteArray> read(QString url);

    AbsenceDialogSources sources_;
    AbsenceService service_;
    Employer employee_;
    std::optional<Absence> existing_;
    QString id_;
    std::optional<TypeAbsence> type_;
    std::optional<QDate> debut_;
    std::optional<QDate> fin_;
    QString commentaire_;
    std::optional<PickedFile> picked_;
    QHash<QString, QString> errors_;
    bool saving_ = false;
};
