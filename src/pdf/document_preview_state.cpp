/*
 * Turns one finished PDF into the actions of a preview: print, save, or share by mail or WhatsApp.
 * The names and words are derived on demand from the document, and the outside world is reached
 * through the ports, of which several may be unset. Each action ends in an Outcome, with an unset
 * port reported as a failure and a cancelled save dialog as none.
 */
#include "pdf/document_preview_state.h"

#include "foundation/app_translations.h"
#include "platform/browser_launcher.h"

#include <QDebug>
#include <QDir>
#include <QUrl>

namespace pdf {

namespace {
QString dpsEncoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

QString dpsNative(const QString& path) { return QDir::toNativeSeparators(path); }
}  // namespace

DocumentPreviewState::DocumentPreviewState(Document document, DocumentPorts ports, QObject* parent)
    : QObject(parent), document_(std::move(document)), ports_(std::move(ports)) {}

QString DocumentPreviewState::fileName() const { return DorvikPrinting::pdfFileName(document_.fileName); }

// Drops the four characters of ".pdf", which relies on fileName() ending that way.
QString DocumentPreviewState::title() const { return fileName().chopped(4); }

// Both printer ports must be set, and the printer is asked for anew at each call.
bool DocumentPreviewState::canPrint() const { return ports_.print && ports_.hasPrinter && ports_.hasPrinter(); }

QString DocumentPreviewState::suggestedSavePath() const { return QDir(DorvikPrinting::documentsFolder()).filePath(fileName()); }

ShareTexts DocumentPreviewState::texts() const {
    ShareTexts t = document_.texts;
    // The subject is settled first because the other two fall back on it. With the title
    // "facture-12" and no words given, all three become "facture-12"; with a subject given, the
    // mail and chat texts repeat that subject.
    if (t.subject.trimmed().isEmpty()) t.subject = title();
    if (t.emailText.trimmed().isEmpty()) t.emailText = t.subject;
    if (t.chatText.trimmed().isEmpty()) t.chatText = t.subject;
    return t;
}

QString DocumentPreviewState::mailtoAddress() const {
    const ShareTexts t = texts();
    // Both values go into one arg() call: encoded text holds sequences such as "%20", which a
    // second call would take for place markers.
    return QStringLiteral("mailto:?subject=%1&body=%2").arg(dpsEncoded(t.subject), dpsEncoded(t.emailText));
}

QString DocumentPreviewState::whatsappAddress() const {
    const QString base = ports_.whatsappClickToChatUrl.trimmed();
    if (base.isEmpty()) return {};
    return base + (base.contains(QLatin1Char('?')) ? QStringLiteral("&text=") : QStringLiteral("?text=")) + dpsEncoded(texts().chatText);
}

DocumentPreviewState::Outcome DocumentPreviewState::failed(const QString& message, const QString& path) const {
    return Outcome{Outcome::Kind::failed, message, path};
}

QCoro::Task<DocumentPreviewState::Outcome> DocumentPreviewState::print() {
    if (!canPrint()) co_return failed(AppTranslations::tr(QStringLiteral("document_no_printer")));
    auto printing = ports_.print(document_.bytes, title(), document_.format, document_.usePrinterSettings);
    co_await printing;
    co_return Outcome{Outcome::Kind::done, {}, {}};
}

DocumentPreviewState::Outcome DocumentPreviewState::saveTo(const QString& path) {
    try {
        DorvikPrinting::writeOwnerOnly(document_.bytes, path);
    } catch (const std::exception& e) {
        // The exception's text goes to the log only; the person gets the translated message.
        qWarning().noquote() << "document not saved:" << e.what();
        return failed(AppTranslations::tr(QStringLiteral("save_error")));
    }
    return Outcome{Outcome::Kind::done, trParams(QStringLiteral("document_saved_to"), {{QStringLiteral("path"), dpsNative(path)}}), path};
}

QCoro::Task<DocumentPreviewState::Outcome> DocumentPreviewState::save() {
    if (!ports_.chooseSavePath) co_return failed(AppTranslations::tr(QStringLiteral("save_error")));
    auto choosing = ports_.chooseSavePath(suggestedSavePath());
    const std::optional<QString> path = co_await choosing;
    // A cancelled dialog or a blank path is neither success nor failure, so the kind stays none.
    if (!path || path->trimmed().isEmpty()) co_return Outcome{};
    // This object must still exist when the dialog closes, as the bytes are written from it.
    co_return saveTo(*path);
}

QCoro::Task<DocumentPreviewState::Outcome> DocumentPreviewState::share(ShareChannel channel) {
    if (channel == ShareChannel::other) {
        auto saving = save();
        co_return co_await saving;
    }
    QString path;
    try {
        // Written before any address is opened, since the link carries text but no attachment.
        // From here on the file exists, so the later failures return its path too.
        path = DorvikPrinting::writeNewDocument(document_.bytes, fileName());
    } catch (const std::exception& e) {
        qWarning().noquote() << "document not written for sharing:" << e.what();
        co_return failed(AppTranslations::tr(QStringLiteral("share_error")));
    }
    const TrParams where{{QStringLiteral("path"), dpsNative(path)}};
    const bool email = channel == ShareChannel::email;
    const QString address = email ? mailtoAddress() : whatsappAddress();
    // Only the WhatsApp address can be empty here, as the other one starts with "mailto:".
    if (address.isEmpty()) co_return failed(trParams(QStringLiteral("document_share_no_whatsapp"), where), path);
    const bool opened = ports_.browser && ports_.browser->open(QUrl(address));
    if (!opened)
        co_return failed(trParams(email ? QStringLiteral("document_share_no_mail_client") : QStringLiteral("document_share_no_browser"), where), path);
    co_return Outcome{Outcome::Kind::done, trParams(QStringLiteral("document_share_attach"), where), path};
}

}  // namespace pdf
