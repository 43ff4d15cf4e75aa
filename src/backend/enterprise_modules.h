#pragma once

#include "docdb/database.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <vector>

class QTextStream;

namespace backend {

// The operator's switches of an enterprise's modules, for both deployments (dorvik-server
// modules …, dorvik --modules …): no screen changes them and the shared server refuses a
// device's write of one, so this is their only writer. It writes the enterprise's document and
// every copy the readers decide from (each shop's and each user's embedded enterprise) in one
// batch, so signed-in devices follow by their listeners.
namespace EnterpriseModules {

// One module as the operator names it: "rh" for "module_rh".
struct Module {
    QString name;      // "rh"
    QString key;       // "module_rh"
    QString labelKey;  // its name on screen
};
const std::vector<Module>& modules();

struct Switch {
    QString key;  // "module_rh"
    bool on = false;
};

// "<enterprise id or owner's phone> [+name|-name …]"; no switch lists. Throws dorvik::Error
// ("invalid-argument", a translation key, the offending word as its detail).
struct Command {
    QString target;
    std::vector<Switch> switches;
};
Command parse(const QStringList& arguments);
// The same for a command line: a refusal is printed on err and gives none.
std::optional<Command> parse(const QStringList& arguments, QTextStream& err);

// The enterprise after the command, and how many copies were written.
struct Outcome {
    QString entrepriseId;
    QString nom;
    std::vector<Switch> state;  // every module, in modules() order
    int shopsWritten = 0;
    int usersWritten = 0;
    bool listed = false;   // no switch was given
    bool written = false;  // false: nothing differed (or only listed)
};

// Finds the enterprise by its id, else by the telephone it was registered with, and applies
// the switches. Throws dorvik::Error "not-found" (no such enterprise) or "failed-precondition"
// (one phone, several enterprises), the store's own failures otherwise.
QCoro::Task<Outcome> apply(docdb::Database db, Command command);

// What the operator reads: the enterprise, each module on or off, and what was written.
QString report(const Outcome& outcome);
// A failure as the operator reads it: the family's text with its detail, else what() as is.
QString errorText(const std::exception& error);

// Runs apply to its end on the calling thread's event loop and prints report or errorText.
// 0 done, 1 failed.
int execute(docdb::Database db, const Command& command, QTextStream& out, QTextStream& err);

}  // namespace EnterpriseModules
}  // namespace backend
