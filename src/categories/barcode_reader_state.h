#pragma once

#include "catalogue/produit.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <vector>

class SessionUserSource;

// The reader sheet without its widgets: a queue of the category's products, always from the
// first, whose head receives the next code read. A code enters the catalogue by the product
// editor's rule: cleaned and checked, and refused when another product of the shop holds it.
class BarcodeReaderState : public QObject {
    Q_OBJECT
public:
    BarcodeReaderState(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, std::vector<Produit> products, Boutique shop, QObject* parent = nullptr);

    const std::vector<Produit>& queue() const { return queue_; }
    bool isEmpty() const { return queue_.empty(); }
    // The head's name in capitals; empty once the queue is done.
    QString currentName() const;
    // "Terminer" when one product is left, else "Passer au suivant".
    bool isLastOne() const { return queue_.size() == 1; }
    bool autoAdvance() const { return autoAdvance_; }
    void setAutoAdvance(bool on);

    // A code from the reader. Empty codes and an empty queue do nothing.
    QCoro::Task<void> takeCode(QString code);
    // The button: the head leaves the queue unwritten.
    void skip();

signals:
    void changed();
    void toast(bool success, const QString& message, const QString& title);
    // The queue ran out: the sheet closes.
    void done();

private:
    void dropHead();
    // Whether the head holds a code equivalent to this one, counting what this sheet wrote.
    bool headHolds(const QString& code) const;

    std::vector<Produit> queue_;
    const SessionUserSource& session_;
    docdb::Database db_;
    WriteGuardService& guard_;
    Boutique shop_;
    bool autoAdvance_ = true;
    bool busy_ = false;
    // The codes written to the head since it came first.
    QStringList writtenToHead_;
};
