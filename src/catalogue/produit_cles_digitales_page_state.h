#pragma once

#include "docdb/database.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

class SessionUserSource;
class WriteGuardService;

// The keys page of a product sold as resale keys, without its widgets: the count of available
// keys, the pasted text and the import. A failed count or import ends in an error toast with
// the last count shown; the page never stays on its spinner.
class ProduitClesDigitalesPageState : public QObject {
    Q_OBJECT
public:
    ProduitClesDigitalesPageState(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, QString produitId, QString produitNom, QObject* parent = nullptr);

    const QString& produitId() const { return produitId_; }
    const QString& produitNom() const { return produitNom_; }
    qint64 count() const { return count_; }
    bool loading() const { return loading_; }
    bool importing() const { return importing_; }
    const QString& text() const { return text_; }
    void setText(const QString& text) { text_ = text; }

    QCoro::Task<void> refresh();
    // Nothing for a text without keys; the text stays when the import fails.
    QCoro::Task<void> importKeys();

signals:
    void changed();
    void textCleared();
    // Texts already translated.
    void toast(bool success, const QString& message, const QString& title);

private:
    const SessionUserSource& session_;
    docdb::Database db_;
    WriteGuardService& guard_;
    QString produitId_;
    QString produitNom_;
    qint64 count_ = 0;
    bool loading_ = true;
    bool importing_ = false;
    QString text_;
};
