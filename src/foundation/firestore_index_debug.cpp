/*
 * Recognises Firestore failures that call for a composite index, extracts the link that creates it
 * and reports them. logError writes a framed block for such an error, or a plain line for others,
 * through consoleLine, then passes one entry to the developer sink or the logging category. The
 * exception_ptr overloads unwrap their error with withError and run the pointer versions, and
 * dialogEntries builds on them. The console host and both sinks are process-wide; while no host is
 * set, no link can be extracted.
 */
#include "foundation/firestore_index_debug.h"

#include "platform/deployment_settings.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <cstdio>

Q_LOGGING_CATEGORY(lcFirestore, "dorvik.firestore")

namespace {
QString& consoleHostSlot() {
    static QString host;
    return host;
}
std::function<void(const QString&)>& consoleSink() {
    static std::function<void(const QString&)> s;
    return s;
}
std::function<void(const FirestoreIndexDebug::DeveloperLogEntry&)>& devSink() {
    static std::function<void(const FirestoreIndexDebug::DeveloperLogEntry&)> s;
    return s;
}
// Gives null both for a null pointer and for an exception of another type, so callers must tell
// those two apart themselves.
const docdb::Error* asDbError(const std::exception* e) { return dynamic_cast<const docdb::Error*>(e); }

// The pointer must not be null; callers check it first.
QString textForm(const std::exception* e) {
    if (auto* db = asDbError(e)) return db->toString();
    return QString::fromUtf8(e->what());
}

// Calls f with the exception behind the pointer, with null when there is none, or with an "unknown
// error" when the thrown value is no std::exception. f runs inside the handler and the exception
// may end with it, so f must not keep the pointer or return anything that refers to it.
template <typename F>
auto withError(const std::exception_ptr& error, F f) {
    if (!error) return f(nullptr);
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return f(&e);
    } catch (...) {
        const std::runtime_error unknown("unknown error");
        return f(&unknown);
    }
}

const QString kBar = QString(58, QChar(0x2550));  // ═
}  // namespace

void FirestoreIndexDebug::setConsoleSink(std::function<void(const QString&)> sink) { consoleSink() = std::move(sink); }
void FirestoreIndexDebug::setDeveloperLogSink(std::function<void(const DeveloperLogEntry&)> sink) {
    devSink() = std::move(sink);
}

// Surrounding blanks are removed, so a blank host counts as none and turns off link extraction and
// the host test in isIndexError.
void FirestoreIndexDebug::setConsoleHost(const QString& host) { consoleHostSlot() = host.trimmed(); }

QString FirestoreIndexDebug::consoleHost() { return consoleHostSlot(); }

QString FirestoreIndexDebug::fullErrorText(const std::exception* error) {
    if (!error) return QString();
    // Code, message and full form are joined so that a search finds a link whichever of them holds
    // it; repeated text does no harm there.
    if (auto* db = asDbError(error)) return db->code() + QLatin1Char(' ') + db->message() + QLatin1Char(' ') + db->toString();
    return textForm(error);
}

bool FirestoreIndexDebug::isIndexError(const std::exception* error) {
    if (!error) return false;
    const QString host = consoleHost();
    if (auto* db = asDbError(error)) {
        const QString& m = db->message();
        // Any one sign is enough, so a failed precondition counts as an index error even when its
        // message never mentions an index.
        return db->code() == QLatin1String(docdb::Code::FailedPrecondition) ||
               m.toLower().contains(QLatin1String("index")) || (!host.isEmpty() && m.contains(host)) ||
               m.contains(QLatin1String("create_composite"));
    }
    // Other exceptions carry no separate code, so the code's name is searched for in the text. The
    // text is lower-cased, hence the host is too.
    const QString full = fullErrorText(error).toLower();
    return full.contains(QLatin1String("index")) || (!host.isEmpty() && full.contains(host.toLower())) ||
           full.contains(QLatin1String("failed-precondition")) || full.contains(QLatin1String("create_composite"));
}

std::optional<QString> FirestoreIndexDebug::extractIndexUrl(const std::exception* error) {
    const QString host = consoleHost();
    if (!error || host.isEmpty()) return std::nullopt;
    // The host is escaped so that its dots match only dots. The lookahead demands a separator, a
    // blank or the end after it: with host "a.b", "a.bc" is no match. The rest of the link then
    // runs to the next blank.
    const QRegularExpression re(QStringLiteral("https://") + QRegularExpression::escape(host) + QStringLiteral("(?=[/?#\\s]|$)\\S*"));
    const auto m = re.match(fullErrorText(error));
    if (!m.hasMatch()) return std::nullopt;
    QString url = m.captured(0);
    // The match also swallows punctuation that closes the sentence or markup around the link. It
    // is cut one character at a time, so a link followed by ")]" loses both.
    static const QString trailing = QStringLiteral(")]>,\"");
    while (!url.isEmpty() && trailing.contains(url.back())) url.chop(1);
    return url;
}

QString FirestoreIndexDebug::errorMessage(const std::exception* error) {
    if (!error) return QStringLiteral("Erreur Firestore inconnue");
    // An empty message would leave the reader with nothing, so the error's full form takes its
    // place.
    if (auto* db = asDbError(error)) return db->message().isEmpty() ? db->toString() : db->message();
    return textForm(error);
}

void FirestoreIndexDebug::consoleLine(const QString& text) {
    // A sink replaces both outputs below instead of adding to them.
    if (consoleSink()) {
        consoleSink()(text);
        return;
    }
    qDebug().noquote() << text;
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout);
    // Flushed at once, so the line does not wait in the buffer when stdout is a pipe or a file.
    std::fflush(stdout);
}

void FirestoreIndexDebug::logError(const std::exception* error, const QString& label, const QString& stackTrace) {
    const QString tag = QStringLiteral(" [") + label + QLatin1Char(']');
    const QString errorText = error ? textForm(error) : QString();
    DeveloperLogEntry entry;
    entry.error = errorText;
    entry.stackTrace = stackTrace;

    if (error && isIndexError(error)) {
        const QString message = errorMessage(error);
        const QString full = fullErrorText(error);
        const auto url = extractIndexUrl(error);
        const QString separator = QChar(0x2560) + kBar + QChar(0x2563);
        const QString pad = QStringLiteral("║  ");
        consoleLine(QString());
        consoleLine(QChar(0x2554) + kBar + QChar(0x2557));
        consoleLine(QStringLiteral("║  FIRESTORE — INDEX COMPOSITE REQUIS") + tag);
        consoleLine(separator);
        if (auto* db = asDbError(error)) consoleLine(QStringLiteral("║  Code: ") + db->code());
        if (url) {
            consoleLine(QStringLiteral("║  Lien création index:"));
            consoleLine(pad + *url);
        } else {
            consoleLine(QStringLiteral("║  Lien création index: (non trouvé dans le message)"));
            consoleLine(QStringLiteral("║  Cherchez \"create_composite\" ou \"") + consoleHost() + QLatin1Char('"'));
        }
        consoleLine(separator);
        consoleLine(QStringLiteral("║  Message complet:"));
        for (const QString& line : message.split(QLatin1Char('\n'))) consoleLine(pad + line);
        // For a database error the full text also holds the code and the full form, so it differs
        // from the message and the details are printed. For other exceptions both texts are the
        // same and the section is skipped.
        if (full != message) {
            consoleLine(separator);
            consoleLine(QStringLiteral("║  Détails:"));
            const QStringList lines = full.split(QLatin1Char('\n'));
            // Long details stop after 12 lines to keep the frame short.
            for (qsizetype i = 0; i < qMin<qsizetype>(12, lines.size()); ++i) consoleLine(pad + lines[i]);
        }
        consoleLine(QChar(0x255A) + kBar + QChar(0x255D));
        consoleLine(QString());
        // The link takes the message's place when there is one; the error's own text is still in
        // entry.error.
        entry.message = url ? *url : message;
        entry.name = QStringLiteral("FirestoreIndex") + tag;
    } else {
        consoleLine(QStringLiteral("[Firestore") + tag + QStringLiteral("] ") + errorText);
        if (!stackTrace.isEmpty()) consoleLine(stackTrace);
        entry.message = errorText;
        entry.name = QStringLiteral("Firestore") + tag;
    }
    // The entry goes to one place only: the logging category is used just when no developer sink
    // is set.
    if (devSink()) devSink()(entry);
    else qCDebug(lcFirestore).noquote() << entry.name << entry.message << entry.error << entry.stackTrace;
}

bool FirestoreIndexDebug::isIndexError(const std::exception_ptr& e) {
    return withError(e, [](const std::exception* x) { return isIndexError(x); });
}
std::optional<QString> FirestoreIndexDebug::extractIndexUrl(const std::exception_ptr& e) {
    return withError(e, [](const std::exception* x) { return extractIndexUrl(x); });
}
QString FirestoreIndexDebug::errorMessage(const std::exception_ptr& e) {
    return withError(e, [](const std::exception* x) { return errorMessage(x); });
}
void FirestoreIndexDebug::logError(const std::exception_ptr& e, const QString& label, const QString& stackTrace) {
    // Capturing by reference is sound because withError runs the lambda before it returns.
    withError(e, [&](const std::exception* x) { logError(x, label, stackTrace); });
}

// Wraps an error callback so that each error is logged before it is passed on. The wrapper owns
// the callback and the label, so it can outlive this call, and an empty callback leaves only the
// logging.
docdb::ErrorCallback FirestoreIndexDebug::watch(docdb::ErrorCallback onError, QString label) {
    return [onError = std::move(onError), label](const docdb::Error& e) {
        logError(&e, label);
        if (onError) onError(e);
    };
}

// Keeps the index errors in their given order and drops the rest, null pointers included.
std::vector<FirestoreIndexDebug::Entry> FirestoreIndexDebug::dialogEntries(const std::vector<std::exception_ptr>& errors) {
    std::vector<Entry> out;
    QStringList seen;
    for (const auto& e : errors) {
        if (!isIndexError(e)) continue;
        Entry entry{errorMessage(e), extractIndexUrl(e)};
        // Errors with the same link need the same index, so only the first is kept. Those without
        // a link cannot be matched this way and all stay, even with equal messages.
        if (entry.link) {
            if (seen.contains(*entry.link)) continue;
            seen << *entry.link;
        }
        out.push_back(std::move(entry));
    }
    return out;
}
