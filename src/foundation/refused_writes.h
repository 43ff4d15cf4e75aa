#pragma once

#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace docdb::remote {
class RemoteClient;
}
namespace platform {
class SaveFileDialog;
}
class WriteGuardService;

// A batch of writes the shared server refused after the device had shown it as saved, kept on
// the device until a person retries it or lets it go.
struct RefusedWrite {
    qint64 number = 0;
    QString operationId;
    QString code;     // the server's reason: its code and its text
    QString message;
    QDateTime refusedAt;
    QStringList paths;         // the documents it writes, in order
    QString saleNumber;        // the "numero_commande" of the order it writes, if it writes one
    docdb::Array writes;       // its writes in the wire form, for an export
    bool isSale() const { return !saleNumber.isNull(); }
};

// The device's refused writes: none on the embedded store, the remote client's on a shared one.
// The write guard tells when they change (see followServer).
class RefusedWrites {
public:
    // client: the shared server's device client; none (or gone) holds no refused writes.
    explicit RefusedWrites(std::weak_ptr<docdb::remote::RemoteClient> client) : client_(std::move(client)) {}
    virtual ~RefusedWrites() = default;

    virtual std::vector<RefusedWrite> list() const;
    // Sent again, its cause mended; false when it is no longer there.
    virtual bool retry(qint64 number);
    // Let go by a person who saw it; false when it is no longer there.
    virtual bool discard(qint64 number);

    // How many are kept, and how many of them are sales (they write an order).
    struct Counts {
        int writes = 0;
        int sales = 0;
    };
    static Counts countsOf(const docdb::remote::RemoteClient& client);

private:
    std::weak_ptr<docdb::remote::RemoteClient> client_;
};

// The refused-writes screen without widgets: its rows, and retrying, letting go and exporting
// them. Only a manager of the device (the owner) retries or lets go.
class RefusedWritesState : public QObject {
    Q_OBJECT
public:
    struct Row {
        qint64 number = 0;
        QString title;   // "Vente 0000261213215703", or the first document it writes
        QString reason;  // the server's text, with its code
        QString when;    // refused at, as a date and time
    };

    // Follows guard's counts of refused writes; both outlive the state.
    RefusedWritesState(RefusedWrites& source, WriteGuardService& guard, bool manages, QObject* parent = nullptr);

    const std::vector<Row>& rows() const { return rows_; }
    bool manages() const { return manages_; }
    // The notice the indicator shows for them, or empty when there is none.
    QString notice() const;

    // False (and nothing done) without the right to manage, or when it is gone meanwhile; a
    // retry the device's view still refuses is told by failed.
    bool retry(qint64 number);
    bool discard(qint64 number);

    // Every refused write with its reason and writes, as one JSON document.
    QByteArray exportJson() const;
    // Writes exportJson where the person chooses, readable by the device's user only; false
    // when cancelled or not written (told by failed, with the path).
    QCoro::Task<bool> exportTo(platform::SaveFileDialog& dialog);

signals:
    void rowsChanged();
    void failed(const QString& text);

private:
    void reload();
    RefusedWrites& source_;
    WriteGuardService& guard_;
    bool manages_;
    std::vector<RefusedWrite> writes_;
    std::vector<Row> rows_;
};

// The notice for counts of refused writes ("1 vente refusée par le serveur …"), in the current
// locale; empty for none.
QString refusedWritesNotice(int writes, int sales);
