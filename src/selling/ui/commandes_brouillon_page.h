#pragma once

#include "selling/commandes_brouillon_page_state.h"

#include <QPointer>
#include <QWidget>

namespace platform {
class HttpClient;
}

class BottomSheet;
class DraftListModel;
class ModulePageFrame;
class Navigator;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedLayout;
class ToastCenter;
class WriteGuardService;

// The order drafts of a shop over their state: search and day buttons, the painted draft
// cards, the details sheet, and the add button that opens the checkout for a new draft.
class CommandesBrouillonPage : public QWidget {
    Q_OBJECT
public:
    CommandesBrouillonPage(Boutique shop, Navigator& nav, docdb::Database db, WriteGuardService& guard,
                           const platform::Clock& clock, platform::HttpClient& http, const SessionUserSource& session,
                           SellingEntry& selling,
                           ToastCenter& toasts, QWidget* parent = nullptr);
    CommandesBrouillonPageState& state() { return *state_; }
    QListView* list() const { return list_; }
    QLineEdit* searchField() const { return search_; }
    // Reached by the cards' buttons, and by tests and renders.
    BottomSheet* voirDetails(int row);
    void pressPrint(int row);
    void askDelete(int row);
    void resume(int row);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void refreshView();
    void pickDay(bool start);
    void report(const CommandesBrouillonPageState::Outcome& outcome);
    // Print, download or share of the order form, told in a toast.
    using Output = QCoro::Task<CommandesBrouillonPageState::Outcome> (CommandesBrouillonPageState::*)(CommandeBrouillon);
    void runOutput(Output output, CommandeBrouillon draft, bool overlay);
    QWidget* buildSheetBody(const CommandeBrouillon& draft, BottomSheet* sheet);
    CommandesBrouillonPageState* state_;
    Navigator& nav_;
    ToastCenter& toasts_;
    DraftListModel* model_ = nullptr;
    ModulePageFrame* frame_ = nullptr;
    QLineEdit* search_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* endButton_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    QListView* list_ = nullptr;
    QWidget* empty_ = nullptr;
    QWidget* progress_ = nullptr;
    QPushButton* fab_ = nullptr;
};

// Registers the drafts page under the selling screen's route name for it.
void registerDraftsRoutes(docdb::Database db, WriteGuardService& guard, const platform::Clock& clock, platform::HttpClient& http,
                          const SessionUserSource& session, std::shared_ptr<SellingEntry> selling, ToastCenter& toasts);
