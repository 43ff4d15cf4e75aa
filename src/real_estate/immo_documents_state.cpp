/*
 * Keeps the file addresses of one record and runs the operations on them: adding, removing and
 * opening. Each operation is a static coroutine holding a shared pointer to the state, so the
 * state cannot vanish while one waits. Adding and removing both end their list change in handOver,
 * which stores the new list, signals it and passes it to the record's writer; setUrls brings a
 * list in from the parent and does not call the writer. A running pick or upload blocks a second
 * add, and an upload also keeps removals and openings from starting.
 */
#include "real_estate/immo_documents_state.h"

#include "foundation/count_text.h"
#include "errors/error.h"
#include "foundation/web_fetch.h"
#include "pdf/pdf_printing.h"
#include "platform/file_storage.h"
#include "real_estate/immo_permissions.h"

#include <QDir>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

namespace {
Q_LOGGING_CATEGORY(lcImmoDocuments, "dorvik.real_estate.documents")

using IdsOutcome = ImmoDocumentsState::Outcome;

// The one result for a file that cannot be fetched or opened; the cause goes to the log, and the
// person sees a fixed sentence.
IdsOutcome idsOpenFailed() { return IdsOutcome{IdsOutcome::Kind::failed, ImmoDocumentsState::ouvertureImpossible, ImmoDocumentsState::titre}; }
}  // namespace

// Member order matters: documents_ and urls_ are built from services_ and setup_, which the header
// declares before them. After this the current list is urls_, and setup_.urls is not read again.
ImmoDocumentsState::ImmoDocumentsState(Services services, Setup setup, QObject* parent)
    : QObject(parent),
      services_(services),
      setup_(std::move(setup)),
      documents_(services_.immo, services_.files, services_.picker),
      urls_(setup_.urls) {}

ImmoDocumentsState::~ImmoDocumentsState() = default;

void ImmoDocumentsState::setUrls(QStringList urls) {
    // A parent that shows back the list handOver just sent stops here, without a second signal.
    // The same addresses in another order do count as a change.
    if (urls == urls_) return;
    urls_ = std::move(urls);
    emit changed();
}

bool ImmoDocumentsState::canAdd() const { return ImmoPermissions(services_.immo.session).canGenerateDocuments(); }

bool ImmoDocumentsState::canOpen() const { return ImmoPermissions(services_.immo.session).canConsultDocuments(); }

// For "o/a%2Fb%2Fbail.pdf?token=x/y" the cut leaves "o/a%2Fb%2Fbail.pdf", the last segment decodes
// to "a/b/bail.pdf", and the second split gives "bail.pdf". An address ending in "/" gives an
// empty name.
QString ImmoDocumentsState::fileName(const QString& url) {
    // The query first: a token may hold a "/" of its own.
    QString rest = url.trimmed();
    const qsizetype cut = rest.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0) rest.truncate(cut);
    QString name = QUrl::fromPercentEncoding(rest.section(QLatin1Char('/'), -1).toUtf8());
    // A storage that encodes the object's path in one segment ("a%2Fb%2Fname.pdf").
    return name.section(QLatin1Char('/'), -1);
}

void ImmoDocumentsState::setUploading(bool on) {
    if (uploading_ == on) return;
    uploading_ = on;
    emit changed();
}

void ImmoDocumentsState::handOver(QStringList urls) {
    // Stored before the signal and the callback, so both find urls() up to date, and a setUrls
    // with the same list from either changes nothing.
    urls_ = urls;
    emit changed();
    if (setup_.onChanged) setup_.onChanged(std::move(urls));
}

QCoro::Task<ImmoDocumentsState::Outcome> ImmoDocumentsState::pickAndUpload(std::shared_ptr<ImmoDocumentsState> self) {
    // These refusals are silent (kind nothing), while an unsaved record gets a sentence: the
    // uploads below need its id.
    if (!self || !self->canAdd() || self->uploading_ || self->picking_) co_return Outcome{};
    if (!self->saved()) co_return Outcome{Outcome::Kind::failed, nonEnregistre, titre};
    // One picker at a time: a second tap while it is open would upload twice.
    self->picking_ = true;
    QList<PickedFile> picked;
    if (self->setup_.photo) {
        auto picking = self->documents_.pickImage();
        const std::optional<PickedFile> one = co_await picking;
        if (one) picked << *one;
    } else {
        auto picking = self->documents_.pickDocuments();
        const std::optional<QList<PickedFile>> several = co_await picking;
        if (several) picked = *several;
    }
    self->picking_ = false;
    // A cancelled pick and an empty one both end here, before the upload state is ever shown.
    if (picked.isEmpty()) co_return Outcome{};
    // Nothing is awaited between clearing picking_ and this call, so no second add can start in
    // the gap.
    self->setUploading(true);
    QStringList stored;
    // One file at a time, each with its own try, so a failure costs only that file. With three
    // picked and the second failing, the first and third are stored in that order and the message
    // counts 2.
    for (const PickedFile& file : picked) {
        try {
            std::optional<QString> url;
            if (self->setup_.contratDocuments) {
                auto uploading = self->documents_.uploadDocument(self->setup_.recordId, file);
                url = co_await uploading;
            } else {
                auto uploading = self->documents_.uploadBienImage(self->setup_.recordId, file);
                url = co_await uploading;
            }
            if (url) stored << *url;
        } catch (const std::exception& e) {
            qCWarning(lcImmoDocuments) << "file not stored:" << file.name << e.what();
        }
    }
    self->setUploading(false);
    const QString message = CountText::tr(QStringLiteral("immo_files_added"), stored.size());
    // Nothing stored is no success, and the record keeps its list.
    if (stored.isEmpty()) co_return Outcome{Outcome::Kind::failed, message, titre};
    // After the list as it is now: the parent may have shown a newer one meanwhile.
    self->handOver(self->urls_ + stored);
    co_return Outcome{Outcome::Kind::done, message, titre};
}

QCoro::Task<void> ImmoDocumentsState::remove(std::shared_ptr<ImmoDocumentsState> self, QString url) {
    if (!self || !self->removeEnabled()) co_return;
    QStringList next = self->urls_;
    // An address the list does not hold ends here, so nothing outside this record's list is
    // deleted.
    if (!next.removeOne(url)) co_return;
    // The record forgets the file before it is gone, so no list names a deleted file.
    self->handOver(next);
    // A failure here is not caught: it reaches whoever awaits the task, with the shorter list
    // already handed over.
    auto deleting = self->documents_.deleteDocument(url);
    co_await deleting;
}

QCoro::Task<ImmoDocumentsState::Outcome> ImmoDocumentsState::open(std::shared_ptr<ImmoDocumentsState> self, QString url) {
    if (!self || !self->openEnabled()) co_return Outcome{};
    url = url.trimmed();
    if (url.isEmpty()) co_return Outcome{};
    platform::FileStorage* files = self->services_.files;
    try {
        QByteArray bytes;
        // Without a file storage, every address takes the web branch.
        if (files && files->ownsUrl(url)) {
            auto reading = files->readDownloadUrl(url);
            bytes = co_await reading;
        } else {
            // Only a web address leaves for the outside; any other text is not handed to the system.
            if (!WebFetch::isWebAddress(QUrl(url, QUrl::StrictMode))) co_return Outcome{};
            auto fetching = WebFetch::get(self->services_.http, url);
            const std::optional<QByteArray> body = co_await fetching;
            if (!body) {
                // Only the host is logged, as the rest of an address may carry a token.
                qCWarning(lcImmoDocuments) << "outside file not read:" << QUrl(url).host();
                co_return idsOpenFailed();
            }
            bytes = *body;
        }
        auto opening = self->services_.share.openBytes(std::move(bytes), DorvikPrinting::plainFileName(fileName(url)));
        co_await opening;
        co_return Outcome{Outcome::Kind::done, {}, {}};
    } catch (const std::exception& e) {
        qCWarning(lcImmoDocuments) << "file not opened:" << e.what();
        co_return idsOpenFailed();
    }
}
