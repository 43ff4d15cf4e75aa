#pragma once

#include "cash/cash_device.h"
#include "expenses/depense.h"
#include "roles/user_action.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <optional>

class FilePicker;
class LedgerBatch;
namespace platform {
class FileStorage;
}

// A photo ready for upload, and the name of the file it came from (what the form shows).
struct JustificatifPhoto {
    QByteArray bytes;
    QString name;
};

// What became of a write: recorded, refused for want of this device's open cash session, or
// refused with its reason (a translation key, or the database's error).
struct DepenseOutcome {
    enum class Status { recorded, noOpenSession, refused };
    Status status = Status::refused;
    QString id;  // the entry's document
    std::exception_ptr error;

    bool recorded() const { return status == Status::recorded; }
    // The key of the text a person is shown, the error's own text aside.
    QString errorKey() const;
};

namespace DepenseTags {
inline const QString createAtomic = QStringLiteral("depense.createAtomic");
inline const QString updateAtomic = QStringLiteral("depense.updateAtomic");
inline const QString cancelAtomic = QStringLiteral("depense.cancelAtomic");
inline const QString justificatif = QStringLiteral("depense.justificatif");
}  // namespace DepenseTags

namespace DepenseErrors {
inline const QString alreadyCancelled = QStringLiteral("expense_already_cancelled");
inline const QString notFound = QStringLiteral("expense_not_found");
inline const QString amountPositive = QStringLiteral("expense_amount_positive");
inline const QString receiptPath = QStringLiteral("expense_receipt_path_invalid");
inline const QString accessDenied = QStringLiteral("access_denied");
inline const QString mustOpenCashRegister = QStringLiteral("must_open_cash_register");
}  // namespace DepenseErrors

// The one writer of the expense screens, a face over the ledger: each entry with its effect on
// this device's open cash session in one LedgerBatch (its cash ids: CashTransactionIds), committed
// offline-safe; its receipt photo uploaded once the batch was accepted. Only entries from
// "Caisse" touch the till.
class DepenseService {
public:
    static constexpr int kReceiptMaxWidth = 1600;
    static constexpr int kReceiptJpegQuality = 70;

    // files: none in a world without file storage, where receipts are not kept.
    DepenseService(CashDevice device, platform::FileStorage* files);

    // map: the whole document as the forms build it; "utilisateur", "search_terme", "annulee"
    // and "created_at" (the server's time) are set here. Refused before anything is written when the map would not read
    // back as an entry, or its receipt's path would not be plain segments.
    QCoro::Task<DepenseOutcome> createAtomic(docdb::Map map, std::optional<QByteArray> receipt = std::nullopt);
    // One entry queued into the caller's batch under id, with the document it goes with (a
    // purchase order's reception): its fields as given, the shop copy without its secrets. It
    // moves no till, so its source is not "Caisse". Throws before queueing when it would not
    // read back as an entry of a positive amount (records::RecordError, dorvik::Error).
    static void queueEntry(LedgerBatch& ledger, const QString& id, docdb::Map map);
    // The editable keys of the stored entry (see DepenseKeys::editable); a changed effect on the
    // till goes in with its difference. A new receipt replaces the address after the commit.
    QCoro::Task<DepenseOutcome> updateAtomic(Depense entry, docdb::Map patch,
                                             std::optional<QByteArray> receipt = std::nullopt);
    // Acts on the entry as stored, never on the copy given: an entry already cancelled
    // (elsewhere too) is refused and its cash is reversed once.
    QCoro::Task<DepenseOutcome> cancelAtomic(Depense entry);

    // One photo narrowed to 1600 pixels and re-encoded at quality 70; none when cancelled or
    // when the file is no picture.
    static QCoro::Task<std::optional<JustificatifPhoto>> pickJustificatif(FilePicker& picker);

    // "depenses/<shop id, else misc>/<expense id>.jpg"; none unless both are plain segments.
    static std::optional<QString> justificatifPath(const QString& shopId, const QString& expenseId);

    static QString createTransactionText(const Depense& entry);
    static QString cancelTransactionText(const Depense& entry);
    static QString editTransactionText(const Depense& entry);

private:
    struct Stored {
        docdb::Map data;
        Depense entry;
    };
    // The stored entry and the signed-in user when the user may still change it (the right, or
    // the rule of one's own entry), else the refusal.
    struct Changeable {
        std::optional<Stored> stored;
        std::optional<Utilisateur> user;
        std::optional<DepenseOutcome> refusal;
    };
    QCoro::Task<Stored> readStored(QString id) const;
    QCoro::Task<Changeable> changeable(QString id, UserAction right) const;
    QCoro::Task<DepenseOutcome> commit(LedgerBatch& ledger, QString id) const;
    // Runs on by itself; a failure leaves the entry without its address.
    void attachJustificatif(QString path, QString expenseId, QByteArray bytes) const;

    CashDevice device_;
    platform::FileStorage* files_;
};
