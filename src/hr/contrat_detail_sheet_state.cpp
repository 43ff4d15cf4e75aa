/*
 * Files, removes and opens the signed copy of one employment contract. The three actions are
 * coroutines that end in an Outcome for the sheet to show; an empty one means there is nothing to
 * tell. documentUrl_ holds the current copy's address and uploading_ bars a filing or removal
 * while another filing runs. The sheet may be closed during a wait, so the actions take what they
 * need into locals first and touch the object afterwards only through a checked QPointer.
 */
#include "hr/contrat_detail_sheet_state.h"

#include "errors/error.h"
#include "foundation/app_translations.h"
#include "hr/hr_rights.h"
#include "hr/rh_contrat_signed_copies.h"
#include "pdf/pdf_printing.h"
#include "platform/file_storage.h"
#include "session/session_user_source.h"

#include <QDir>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

#include <functional>

namespace {
Q_LOGGING_CATEGORY(lcContratSheet, "dorvik.hr.contract")

QString cdsTr(const QString& key) { return AppTranslations::tr(key); }

using CdsOutcome = ContratDetailSheetState::Outcome;

CdsOutcome cdsFailed(const QString& message) { return CdsOutcome{CdsOutcome::Kind::failed, message, cdsTr(QStringLiteral("error"))}; }

[[noreturn]] void cdsCannotOpen(const QString& detail) {
    throw dorvik::Error(QString::fromLatin1(dorvik::Code::Unavailable), QStringLiteral("document_open_error"), detail);
}

// What the person reads of a failed opening: what it was, then what was met.
QString cdsOpenMessage(const std::exception& e) {
    // An Error of the program's own gives its detail when it has one; any other exception, or an
    // empty detail, falls back to what().
    const auto* ours = dynamic_cast<const dorvik::Error*>(&e);
    const QString detail = ours && !ours->detail().isEmpty() ? ours->detail() : QString::fromUtf8(e.what());
    return cdsTr(QStringLiteral("document_open_error")) + QStringLiteral(": ") + detail;
}
}  // namespace

// documentUrl_ starts from the contract's address and is then the value to read: filing and
// removing change it, while contrat_ keeps what it was given.
ContratDetailSheetState::ContratDetailSheetState(const ContratsEmployesPageSources& sources, Boutique shop, ContratEmployer contrat,
                                                 QObject* parent)
    : QObject(parent),
      sources_(sources),
      shop_(std::move(shop)),
      contrat_(std::move(contrat)),
      service_(sources_.hr),
      documentUrl_(contrat_.documentUrl.value_or(QString())) {}

ContratDetailSheetState::~ContratDetailSheetState() = default;

bool ContratDetailSheetState::canManage() const { return HrRights::may(sources_.hr.session, UserAction::gererContratsEmployes); }

// Also guards the pointer: upload and removeSignedCopy use sources_.copies without a further null
// test.
bool ContratDetailSheetState::canFile() const { return sources_.copies && canManage(); }

void ContratDetailSheetState::setUploading(bool on) {
    if (uploading_ == on) return;
    uploading_ = on;
    emit uploadingChanged(on);
}

// Picks a file, uploads it, then activates the contract with the resulting address. The order
// matters, since the activation needs that address. The copies object must outlive the whole run,
// as only its pointer is kept.
QCoro::Task<ContratDetailSheetState::Outcome> ContratDetailSheetState::upload() {
    if (!canFile() || uploading_) co_return Outcome{};
    // The filing goes on when the sheet closes meanwhile: what it needs is taken now.
    RhContratSignedCopies* copies = sources_.copies;
    const ContratEmployerService service = service_;
    const QString contratId = contrat_.id;
    const QString employerId = contrat_.employerId;
    QPointer<ContratDetailSheetState> self(this);
    auto picking = copies->pick();
    const std::optional<PickedFile> picked = co_await picking;
    // A cancelled choice, or a sheet closed while choosing, ends here before anything is uploaded.
    if (!picked || !self) co_return Outcome{};
    // Later failures are put into outcome instead of returning at once, so that they all reach the
    // reset at the end.
    self->setUploading(true);
    Outcome outcome;
    try {
        auto uploading = copies->upload(contratId, *picked);
        const std::optional<QString> url = co_await uploading;
        if (!url) {
            outcome = cdsFailed(cdsTr(QStringLiteral("signed_contract_upload_failed")));
        } else {
            auto activating = service.activateWithSignedDocument(contratId, *url, employerId);
            co_await activating;
            outcome = Outcome{Outcome::Kind::done, cdsTr(QStringLiteral("signed_contract_uploaded_active")), cdsTr(QStringLiteral("success"))};
            // Tested again after each wait: the contract is already active even if the sheet is
            // gone, and only the display update is skipped.
            if (self) {
                self->documentUrl_ = *url;
                emit self->documentChanged();
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcContratSheet) << "signed copy not filed:" << contratId << e.what();
        outcome = cdsFailed(ContratsEmployesPageState::messageOf(e));
    }
    if (self) self->setUploading(false);
    co_return outcome;
}

QCoro::Task<ContratDetailSheetState::Outcome> ContratDetailSheetState::removeSignedCopy() {
    if (!canFile() || documentUrl_.isEmpty() || uploading_) co_return Outcome{};
    // Copied because documentUrl_ is cleared before the file is removed.
    const QString url = documentUrl_;
    try {
        // Pending first: a refused deactivation leaves the file and the active contract as they were.
        service_.deactivateSignedDocument(contrat_.id);
    } catch (const std::exception& e) {
        qCWarning(lcContratSheet) << "signed copy not removed:" << contrat_.id << e.what();
        co_return cdsFailed(ContratsEmployesPageState::messageOf(e));
    }
    // Cleared once the deactivation has gone through and before the wait, so the sheet stops
    // offering the copy while its file is being removed.
    documentUrl_.clear();
    emit documentChanged();
    RhContratSignedCopies* copies = sources_.copies;
    auto removing = copies->remove(url);
    co_await removing;
    co_return Outcome{Outcome::Kind::done, {}, {}};
}

QCoro::Task<ContratDetailSheetState::Outcome> ContratDetailSheetState::openSignedCopy() {
    const QString url = documentUrl_.trimmed();
    if (url.isEmpty()) co_return Outcome{};
    platform::FileStorage* files = sources_.files;
    // Copied into the coroutine's frame: if it wraps a coroutine lambda, the captures live in this
    // object and must last through the wait.
    const std::function<QCoro::Task<QByteArray>(QUrl)> fetch = sources_.fetch;
    try {
        QByteArray bytes;
        // The program's own storage is tried first; without one, or for an address it does not
        // own, the outside rules below apply.
        if (files && files->ownsUrl(url)) {
            auto reading = files->readDownloadUrl(url);
            bytes = co_await reading;
        } else {
            // Only a web address leaves for the outside; any other text is not handed to the system.
            const QUrl link(url, QUrl::StrictMode);
            // A relative path has no host and so ends with an empty Outcome, not with an error
            // message.
            const QString scheme = link.scheme().toLower();
            if (!link.isValid() || link.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
                co_return Outcome{};
            // Calling an empty std::function would throw an error of little use to the reader;
            // this one names the host, and the catch below turns it into the message shown.
            if (!fetch) cdsCannotOpen(QStringLiteral("no outside fetch for %1").arg(link.host()));
            auto fetching = fetch(link);
            bytes = co_await fetching;
        }
        // Only the last part of the path is kept, without the query: a path of
        // "/contracts/42/signed.pdf" gives "signed.pdf".
        const QString segment = QUrl(url).path().section(QLatin1Char('/'), -1);
        auto opening = pdf::printService().openBytes(std::move(bytes), DorvikPrinting::plainFileName(segment));
        co_await opening;
        co_return Outcome{Outcome::Kind::done, {}, {}};
    } catch (const std::exception& e) {
        qCWarning(lcContratSheet) << "signed copy not opened:" << e.what();
        co_return cdsFailed(cdsOpenMessage(e));
    }
}
