/*
 * Creates the currency job's errors under one shared translation key and later uses that key to
 * tell them from other failures when their text is stored.
 */
#include "currency_archive/currency_archive_error.h"

namespace CurrencyArchiveError {

dorvik::Error make(const char* code, const QString& text) { return dorvik::Error(QString::fromLatin1(code), key, text); }

dorvik::Error typeError(const QString& path, const QString& field) {
    return make(dorvik::Code::InvalidArgument, QStringLiteral("Montant non numérique : %1 (%2).").arg(path, field));
}

QString textOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const dorvik::Error& e) {
        // Only an error with this key and a non-empty detail returns its detail unchanged; a job
        // error without detail falls back to what().
        return e.translationKey() == key && !e.detail().isEmpty() ? e.detail() : QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erreur inconnue.");
    }
}

}  // namespace CurrencyArchiveError
