#pragma once

#include "real_estate/immo_immeuble_state.h"
#include "real_estate/ui/immo_routes.h"
#include "real_estate/ui/immo_ui_sources.h"

#include <QWidget>

class Navigator;
class QListView;
class QPushButton;
class QToolButton;
class QStyledItemDelegate;
class QVBoxLayout;
class ViewModeToggle;

// A building's page: its figures and occupancy, the search, floor chips and status drop-down
// over its units as cards (grouped by floor) or as the desktop table; a unit's sheet, the
// new-unit form and the building's edit for a user who may change properties.
class ImmoImmeublePage : public QWidget {
    Q_OBJECT
public:
    ImmoImmeublePage(ImmoUiSources sources, const ImmoImmeublePageArgs& args, Navigator& nav, QWidget* parent = nullptr);
    ~ImmoImmeublePage() override;

    ImmoImmeubleState& state() const { return *state_; }
    QListView* listView() const { return list_; }
    QPushButton* addButton() const { return fab_; }
    QToolButton* editButton() const { return edit_; }
    ViewModeToggle* toggle() const { return toggle_; }

    void ajouterAppartement();
    void ouvrirUnite(int row);
    void editImmeuble();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void showIndexErrors();
    bool mobile() const;

    ImmoUiSources sources_;
    Navigator& nav_;
    ImmoImmeubleState* state_;
    bool addAtOnce_;
    ViewModeToggle* toggle_;
    QToolButton* edit_ = nullptr;
    QPushButton* fab_ = nullptr;
    QVBoxLayout* header_;
    QWidget* panel_;
    QVBoxLayout* filters_;
    QVBoxLayout* units_;
    QListView* list_ = nullptr;
    bool builtMobile_ = false;
    bool builtWide_ = false;  // the figures side by side
    bool dialogOpen_ = false;
};
