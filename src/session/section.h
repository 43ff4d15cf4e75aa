#pragma once

#include "docdb/database.h"
#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class Boutique;
class WriteGuardService;

// A dining area of a shop (a terrace, a first room): its tables stand in it. It carries an
// embedded copy of its shop. The restaurant area (src/restaurant/) adds the data operations to
// this record; a caller of create, update, remove or paginate links it.
class Section {
public:
    QString id;
    QString nom;
    std::shared_ptr<const Boutique> boutique;  // always set by fromJson

    // Throws records::RecordError when "nom" is not a text, or "boutique" is not a shop map
    // with a text "id".
    static Section fromJson(const QString& id, const docdb::Map& map);
    // {"id", "nom", "boutique": the shop's embedded form, without its logo}.
    docdb::Map toJson() const;

    // ---- Data operations (src/restaurant/section_data.cpp), on "sections" ----
    // They check no right: the floor plan's service does. Single writes are guarded: they
    // return at once and never wait for the network.
    // A new area of the shop under an id the database chooses. Throws records::RecordError,
    // writing nothing, when "nom" is not a text.
    static docdb::DocumentReference create(docdb::Database db, WriteGuardService& guard, const Boutique& shop, docdb::Map fields);
    // The area's fields changed, its search terms following "nom", which must be a text.
    static void update(docdb::Database db, WriteGuardService& guard, const Section& area, docdb::Map fields);
    // The area and every table of it in one batch (the area last; past one batch's writes,
    // batches of its tables go first). Throws when a batch is refused within its wait.
    static QCoro::Task<void> remove(docdb::Database db, WriteGuardService& guard, Section area);
    // The shop's areas; a search keeps those with a name or a word of it starting with the
    // text, folded as the stored prefixes are. No order, no limit.
    static docdb::Query paginate(docdb::Database db, const Boutique& shop, const std::optional<QString>& search);
};
