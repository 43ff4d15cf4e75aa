#pragma once

#include "hr/employer.h"
#include "hr/ui/hr_ui_sources.h"
#include "session/boutique.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class EmployerDetailView;
class EmployesPageState;
class ModulePageFrame;
class Navigator;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The employees page of a shop: the search and the status filter, the four live counts, the
// employees as cards (with the detail pane beside them on a wide window) or as the desktop
// table, the add button and the list's PDF for a user who may change employees.
class EmployesPage : public QWidget {
    Q_OBJECT
public:
    EmployesPage(HrUiSources sources, Boutique shop, Navigator& nav, QWidget* parent = nullptr);
    ~EmployesPage() override;

    EmployesPageState& state() const { return *state_; }
    // The form for a new employee, or for this one.
    void openForm(std::optional<Employer> employee = std::nullopt);
    // Asks, then deletes.
    void confirmDelete(const Employer& employee);
    void exportList();
    // The tap on a listed employee: the selection, and the detail sheet unless the pane shows it.
    void tapRow(int row);
    bool detailPaneShown() const { return pane_ != nullptr; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildContent();
    void buildStats();
    void showDetail();
    // The employee's detail content over a sheet state of its own.
    EmployerDetailView* detailView(const Employer& employee, bool profileHeader);
    QWidget* emptyState();
    bool mobile() const;

    HrUiSources sources_;
    EmployesPageState* state_;
    Navigator& nav_;
    ModulePageFrame* frame_;
    QWidget* content_;
    QVBoxLayout* statsHost_;
    QVBoxLayout* listHost_;
    QLineEdit* search_ = nullptr;
    QComboBox* statusBox_ = nullptr;
    QToolButton* toggle_ = nullptr;
    QPushButton* fab_ = nullptr;
    QPointer<QWidget> listArea_;
    QPointer<QWidget> pane_;
    bool builtMobile_ = false;
    bool builtTable_ = false;
    bool builtFiltered_ = false;
};
