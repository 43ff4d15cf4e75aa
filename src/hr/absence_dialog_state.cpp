/*
 * Carries one absence form from its opening to its save, and downloads the document already
 * stored. The fields start from the absence given, or empty under a fresh id, and the setters drop
 * the errors their change may settle. A save validates first, since the later steps dereference
 * the optional fields, then sends the picked document, then writes the record with the document's
 * address in it. Exceptions from the sending, writing or reading steps end as an Outcome the view
 * can show, with the technical text in the log.
 */
#include "hr/absence_dialog_state.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/web_fetch.h"
#include "hr/absence_keys.h"
#include "hr/employer_copy.h"
#include "pdf/pdf_printing.h"
#include "platform/file_storage.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

namespace {
Q_LOGGING_CATEGORY(lcAbsenceDialog, "dorvik.hr.absence_dialog")

namespace ADK = AbsenceKeys;

QString adsTr(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }

// A failure as a person reads it: its translated key, or the storage's own detail.
QString adsFailureText(const std::exception& e) {
    // The detail is shown only when the key is the unknown-error one and a detail exists; a more
    // precise key wins over it. Exceptions of other types give their what() text, untranslated.
    if (const auto* d = dynamic_cast<const dorvik::Error*>(&e)) {
        if (d->translationKey() != dorvik::kUnknownErrorKey || d->detail().isEmpty()) return AppTranslations::tr(d->translationKey());
        return d->detail();
    }
    return QString::fromUtf8(e.what());
}

// The text after the last "/" of a path or address.
QString adsLastSegment(const QString& text) { return text.section(QLatin1Char('/'), -1); }

QString adsContentType(const QString& name) {
    // Lowercased first, so "Scan.PDF" is sent as a PDF. The last return serves jpg and jpeg, the
    // two kExtensions not named above it; an extension added to that list needs its own line here,
    // or it is sent as a JPEG.
    const QString ext = QFileInfo(name).suffix().toLower();
    if (ext == QLatin1String("pdf")) return QStringLiteral("application/pdf");
    if (ext == QLatin1String("doc")) return QStringLiteral("application/msword");
    if (ext == QLatin1String("docx")) return QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    if (ext == QLatin1String("png")) return QStringLiteral("image/png");
    return QStringLiteral("image/jpeg");
}

// Midnight in local time, the counterpart of the toLocalTime().date() the constructor applies: a
// day saved and reopened in the same time zone stays the same day.
QDateTime adsMidnight(const QDate& day) { return QDateTime(day, QTime(0, 0)); }
}  // namespace

AbsenceDialogState::AbsenceDialogState(AbsenceDialogSources sources, Employer employee, std::optional<Absence> absence, QObject* parent)
    : QObject(parent), sources_(sources), service_(sources.hr), employee_(std::move(employee)), existing_(std::move(absence)) {
    if (existing_) {
        id_ = existing_->id;
        type_ = existing_->type;
        // Converted to local time before the day is taken: midnight of 10 March at UTC+1 is 23:00
        // on 9 March in UTC, which would open the form one day early.
        debut_ = existing_->dateDebut.toLocalTime().date();
        fin_ = existing_->dateFin.toLocalTime().date();
        commentaire_ = existing_->commentaire.value_or(QString());
    } else {
        // Made once per form and not per save, so the document's path and the record share it, and
        // a retry after a failure aims at the same record.
        id_ = service_.newId();
    }
}

QString AbsenceDialogState::titleKey() const {
    return editing() ? QStringLiteral("absence_dialog_edit") : QStringLiteral("absence_dialog_new");
}

QString AbsenceDialogState::saveKey() const { return editing() ? QStringLiteral("edit") : QStringLiteral("save"); }

void AbsenceDialogState::setType(std::optional<TypeAbsence> type) {
    type_ = type;
    // remove() gives the number of entries taken out, so errorsChanged is emitted only when this
    // field had an error.
    if (errors_.remove(ADK::type)) emit errorsChanged();
    emit changed();
}

void AbsenceDialogState::setDateDebut(std::optional<QDate> date) {
    debut_ = date;
    // Added with + and not ||, which would skip the second removal once the first had found
    // something. The end's error goes too because "end_before_start" depends on both days.
    if (errors_.remove(ADK::dateDebut) + errors_.remove(ADK::dateFin)) emit errorsChanged();
    emit changed();
}

void AbsenceDialogState::setDateFin(std::optional<QDate> date) {
    fin_ = date;
    if (errors_.remove(ADK::dateFin)) emit errorsChanged();
    emit changed();
}

// Emits nothing: the comment is never validated, and it is trimmed only when saved.
void AbsenceDialogState::setCommentaire(const QString& text) { commentaire_ = text; }

bool AbsenceDialogState::validate() {
    errors_.clear();
    const QString required = adsTr("field_required");
    if (!type_) errors_.insert(ADK::type, required);
    if (!debut_ || !debut_->isValid()) errors_.insert(ADK::dateDebut, required);
    // A missing end is reported as required, and the order is compared only when both days are
    // valid. Equal days pass, so an absence from 10 March to 10 March lasts one day and is
    // accepted.
    if (!fin_ || !fin_->isValid()) errors_.insert(ADK::dateFin, required);
    else if (debut_ && debut_->isValid() && *fin_ < *debut_) errors_.insert(ADK::dateFin, adsTr("end_before_start"));
    // Emitted even when no error is found, so that the errors of an earlier check leave the
    // screen.
    emit errorsChanged();
    return errors_.isEmpty();
}

std::optional<QString> AbsenceDialogState::storedDocument() const {
    // An address of spaces only counts as no document. Otherwise the text is returned as stored,
    // untrimmed.
    if (!existing_ || !existing_->fichierJustificatif || existing_->fichierJustificatif->trimmed().isEmpty()) return std::nullopt;
    return existing_->fichierJustificatif;
}

QString AbsenceDialogState::storedDocumentName() const {
    const std::optional<QString> url = storedDocument();
    // Without the query: the storage's token is no part of the name.
    return url ? downloadName(*url) : QString();
}

QString AbsenceDialogState::documentButtonText() const {
    if (!picked_) return adsTr("absence_add_document");
    return adsLastSegment(QDir::fromNativeSeparators(picked_->path.isEmpty() ? picked_->name : picked_->path));
}

QCoro::Task<QString> AbsenceDialogState::pickDocument() {
    FilePick request;
    request.kind = FilePick::Kind::files;
    QStringList patterns;
    for (const QString& ext : kExtensions) patterns << QStringLiteral("*.") + ext;
    // Gives one filter holding all the patterns, "Documents (*.pdf *.doc *.docx *.jpg *.jpeg
    // *.png)".
    request.nameFilters = {QStringLiteral("Documents (%1)").arg(patterns.join(QLatin1Char(' ')))};
    request.titleKey = QStringLiteral("justifying_document");
    auto picking = sources_.picker.pick(request);
    const std::vector<PickedFile> files = co_await picking;
    if (files.empty()) co_return QString();
    const PickedFile& file = files.front();
    const QString name = adsLastSegment(QDir::fromNativeSeparators(file.path.isEmpty() ? file.name : file.path));
    // The dialog's filter can be bypassed by a typed name.
    if (!kExtensions.contains(QFileInfo(name).suffix().toLower())) co_return adsTr("absence_document_refused");
    // Set only after the extension check, so a refused file leaves the earlier pick in place.
    picked_ = file;
    emit changed();
    co_return QString();
}

// Each UTF-16 unit outside a-z, A-Z, 0-9, ".", "_" and "-" becomes one "_". For the id "a1" at 5
// ms, "arrêt 1.pdf" gives "absences/a1/5_arr_t_1.pdf". The time keeps two files of the same name
// apart when sent at different milliseconds.
QString AbsenceDialogState::storagePath(const QString& absenceId, qint64 ms, const QString& fileName) {
    QString reduced;
    for (const QChar c : fileName) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('_') ||
                           c == QLatin1Char('-');
        reduced += plain ? c : QLatin1Char('_');
    }
    // A name of dots only would make a segment the storage refuses.
    if (reduced.isEmpty() || reduced.count(QLatin1Char('.')) == reduced.size()) reduced = QStringLiteral("document");
    // The three texts go in one arg() call, which fills them in a single pass: a "%2" inside the
    // id would not be taken for a place to fill.
    return QStringLiteral("absences/%1/%2_%3").arg(absenceId, QString::number(ms), reduced);
}

// Needs picked_ to be set, which save() checks before calling. What it throws reaches save()'s
// handler before any record is written.
QCoro::Task<QString> AbsenceDialogState::upload() {
    if (!sources_.files)
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::Unavailable), QStringLiteral("absence_document_unavailable"),
                            QStringLiteral("no file storage for the justifying document"));
    const QString local = picked_->path;
    const QString name = adsLastSegment(QDir::fromNativeSeparators(local.isEmpty() ? picked_->name : local));
    const QString path = storagePath(id_, sources_.hr.clock.nowMs(), name);
    auto put = sources_.files->putFile(path, local, adsContentType(name));
    co_await put;
    auto address = sources_.files->downloadUrl(path);
    const QString url = co_await address;
    co_return url;
}

QCoro::Task<AbsenceDialogState::Outcome> AbsenceDialogState::save() {
    // A save already running answers the default Outcome, kind invalid with empty texts, so there
    // is nothing to show for a second click.
    if (saving_) co_return Outcome{};
    if (!validate()) {
        // The order error alone comes with a message; missing fields are told by errors_ under
        // each field. The comparison is on translated text because that is what validate() stores.
        if (errors_.value(ADK::dateFin) == adsTr("end_before_start"))
            co_return Outcome{Outcome::Kind::invalid, adsTr("end_before_start"), adsTr("invalid_dates")};
        co_return Outcome{};
    }
    // Set before the first suspension, so a save asked for while this one waits is turned away
    // above.
    saving_ = true;
    emit savingChanged(true);
    Outcome out;
    try {
        const QString comment = commentaire_.trimmed();
        // An empty comment is written as null and not left out, so that an edit can erase the
        // stored one. The employee's copy is written again on edits too.
        docdb::Map map{{ADK::type, TypeAbsences::key(*type_)},
                       {ADK::dateDebut, docdb::Value(adsMidnight(*debut_))},
                       {ADK::dateFin, docdb::Value(adsMidnight(*fin_))},
                       {ADK::commentaire, comment.isEmpty() ? docdb::Value() : docdb::Value(comment)},
                       {ADK::employer, docdb::Value(EmployerCopy::of(employee_).embedded())}};
        // Without a new pick the key stays out of the map, so an edit does not touch the address
        // already stored.
        if (picked_) {
            auto sending = upload();
            const QString url = co_await sending;
            map.insert(ADK::fichierJustificatif, url);
        }
        if (existing_) {
            // An update is awaited, so its database errors are reported here. The creation below
            // returns at once, and its success message does not wait for the database.
            auto writing = service_.update(*existing_, map);
            co_await writing;
            out = Outcome{Outcome::Kind::done, adsTr("absence_updated"), adsTr("operation_success_title")};
        } else {
            service_.create(map, id_);
            out = Outcome{Outcome::Kind::done, adsTr("absence_saved"), adsTr("operation_success_title")};
        }
        // Dropped only on success. After a failure the pick remains, and the next save sends it
        // again under a new time.
        picked_.reset();
    } catch (const std::exception& e) {
        qCWarning(lcAbsenceDialog) << "absence not saved:" << e.what();
        out = Outcome{Outcome::Kind::failed, adsFailureText(e), adsTr("error")};
    }
    // Reached from both the success and the handler, so the form can be saved again after a
    // failure.
    saving_ = false;
    emit savingChanged(false);
    co_return out;
}

QString AbsenceDialogState::downloadName(const QString& url) {
    // QUrl leaves the query out and decodes the path before cutting it:
    // ".../o/absences%2Fa1%2F5_note.pdf?x=1" gives "5_note.pdf". The raw cut below serves
    // addresses QUrl cannot parse or whose path ends in "/".
    const QUrl address(url.trimmed());
    QString name = address.isValid() ? address.fileName() : QString();
    if (name.isEmpty()) name = adsLastSegment(url.section(QLatin1Char('?'), 0, 0));
    return DorvikPrinting::plainFileName(name);
}

// The address is taken by value, because a reference could dangle once the coroutine is suspended.
QCoro::Task<QByteArray> AbsenceDialogState::read(QString url) {
    if (sources_.files && sources_.files->ownsUrl(url)) {
        auto reading = sources_.files->readDownloadUrl(url);
        const QByteArray bytes = co_await reading;
        co_return bytes;
    }
    auto fetching = WebFetch::get(sources_.http, url);
    const std::optional<QByteArray> body = co_await fetching;
    // An absent body becomes an exception so that the caller has one failure path. A present but
    // empty body is returned as it is.
    if (!body)
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::Unavailable), QStringLiteral("document_download_failed"),
                            QStringLiteral("the document's address gave nothing"));
    co_return *body;
}

QCoro::Task<AbsenceDialogState::Outcome> AbsenceDialogState::downloadDocument(QString url) {
    FilePick request;
    request.kind = FilePick::Kind::folder;
    request.titleKey = QStringLiteral("justifying_document");
    auto picking = sources_.picker.pick(request);
    const std::vector<PickedFile> chosen = co_await picking;
    if (chosen.empty() || chosen.front().path.isEmpty()) co_return Outcome{Outcome::Kind::cancelled, {}, {}};
    // The same text for every failure, unlike save(), which shows the error's own; the cause goes
    // to the log.
    const Outcome failed{Outcome::Kind::failed, adsTr("document_download_failed"), adsTr("error")};
    try {
        // The whole document is read before the write starts, so a failed read leaves no file in
        // the folder.
        auto reading = read(url);
        const QByteArray bytes = co_await reading;
        // A justifying document is personal: only its owner reads the copy.
        DorvikPrinting::writeOwnerOnly(bytes, QDir(chosen.front().path).filePath(downloadName(url)));
    } catch (const std::exception& e) {
        qCWarning(lcAbsenceDialog) << "document not downloaded:" << e.what();
        co_return failed;
    }
    co_return Outcome{Outcome::Kind::done, adsTr("document_downloaded"), adsTr("operation_success_title")};
}
