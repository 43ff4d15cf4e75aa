#pragma once

#include "docdb/database.h"
#include "foundation/refused_writes.h"
#include "ui/module_sheet_page.h"

#include <functional>
#include <memory>

class QVBoxLayout;
class WriteGuardService;
namespace platform {
class SaveFileDialog;
}

// The writes the shared server refused after this device showed them as saved, opened from the
// connectivity indicator: each with the server's reason and when, sent again or let go by the
// owner, and all of them exported to a file the person chooses.
class RefusedWritesPage : public ModuleSheetPage {
    Q_OBJECT
public:
    // source, guard and dialog outlive the page.
    RefusedWritesPage(std::unique_ptr<RefusedWrites> source, WriteGuardService& guard, bool manages, platform::SaveFileDialog& dialog,
                      Navigator& nav, QWidget* parent = nullptr);
    ~RefusedWritesPage() override;

    RefusedWritesState& state() const { return *state_; }

private:
    void rebuild();
    void askDiscard(qint64 number);

    std::unique_ptr<RefusedWrites> source_;
    std::unique_ptr<RefusedWritesState> state_;
    platform::SaveFileDialog& dialog_;
    QVBoxLayout* rows_ = nullptr;
};

// Its route (kRefusedWritesRoute): the page over the database's device client when it has one.
// manages: whether the signed-in person may send again or let go (the owner).
void registerRefusedWritesRoute(docdb::Database db, WriteGuardService& guard, std::function<bool()> manages,
                                platform::SaveFileDialog& dialog);
