#pragma once

#include "docdb/client.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

// Recognises queries that fail for want of a composite index, pulls the console link that
// creates it out of the error, and prints a banner a developer cannot miss. The wrappers log
// and pass the error on; nothing here swallows an error.
class FirestoreIndexDebug {
public:
    struct Entry {
        QString message;
        std::optional<QString> link;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    struct DeveloperLogEntry {
        QString message;
        QString name;
        QString error;
        QString stackTrace;
    };

    // A null pointer stands for "no error".
    static bool isIndexError(const std::exception* error);
    static std::optional<QString> extractIndexUrl(const std::exception* error);
    static QString errorMessage(const std::exception* error);
    static void logError(const std::exception* error, const QString& label, const QString& stackTrace = {});

    static bool isIndexError(const std::exception_ptr& error);
    static std::optional<QString> extractIndexUrl(const std::exception_ptr& error);
    static QString errorMessage(const std::exception_ptr& error);
    static void logError(const std::exception_ptr& error, const QString& label, const QString& stackTrace = {});

    // The same value; a failure is logged under label and raised again unchanged.
    template <typename T>
    static QCoro::Task<T> guard(QCoro::Task<T> task, QString label);

    // A listener's error callback that logs each error under label, then forwards it.
    static docdb::ErrorCallback watch(docdb::ErrorCallback onError, QString label);

    // The dialog's entries, in the order of the errors: index errors only; an entry with a link
    // only for the first error carrying that link.
    static std::vector<Entry> dialogEntries(const std::vector<std::exception_ptr>& errors);

    static inline const QString kDefaultDialogTitle = QStringLiteral("Index Firestore manquant");

    // Where console lines and developer-log entries go (tests capture them); empty restores
    // the defaults (stdout plus qDebug, and the "dorvik.firestore" logging category).
    // The database console's host (the deployment's setting), which index links name; set at
    // start-up beside the sinks.
    static void setConsoleHost(const QString& host);
    static void setConsoleSink(std::function<void(const QString&)> sink);
    static void setDeveloperLogSink(std::function<void(const DeveloperLogEntry&)> sink);

private:
    static QString fullErrorText(const std::exception* error);
    static void consoleLine(const QString& text);
    static QString consoleHost();
};

template <typename T>
QCoro::Task<T> FirestoreIndexDebug::guard(QCoro::Task<T> task, QString label) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        try {
            co_await task;
            co_return;
        } catch (...) {
            error = std::current_exception();
        }
        logError(error, label);
        std::rethrow_exception(error);
    } else {
        std::optional<T> out;
        try {
            T v = co_await task;
            out.emplace(std::move(v));
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            logError(error, label);
            std::rethrow_exception(error);
        }
        co_return std::move(*out);
    }
}
