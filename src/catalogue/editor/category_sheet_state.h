#pragma once

#include "catalogue/categorie.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

// The quick category sheet of the product editor: a name in capitals, found again when the shop
// already has it, else created on the spot (offline too: the write returns at once).
class CategorySheetState : public QObject {
    Q_OBJECT
public:
    CategorySheetState(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard, Boutique shop, QObject* parent = nullptr);

    bool isSaving() const { return saving_; }
    // The category to select, or none when nothing was chosen (the sheet stays open).
    QCoro::Task<std::optional<Categorie>> submit(QString name, QString description);

signals:
    void changed();
    void toast(bool success, const QString& message, const QString& title);

private:
    const SessionUserSource& session_;
    docdb::Database db_;
    WriteGuardService& guard_;
    Boutique shop_;
    bool saving_ = false;
};
