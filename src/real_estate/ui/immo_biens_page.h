#pragma once

#include "real_estate/immo_biens_state.h"
#include "real_estate/ui/immo_routes.h"
#include "real_estate/ui/immo_ui_sources.h"

#include <QPointer>
#include <QWidget>

class BottomSheet;
class ImmeubleCardDelegate;
class Navigator;
class QComboBox;
class QListView;
class QPushButton;
class QVBoxLayout;
class ViewModeToggle;

// The property list of a shop: the search, the kind chips and the status drop-down, the
// buildings and stand-alone premises as cards or as the desktop table, their sheets and pages,
// and for a user with the rights the add, edit and delete actions.
class ImmoBiensPage : public QWidget {
    Q_OBJECT
public:
    ImmoBiensPage(ImmoUiSources sources, const ImmoBiensPageArgs& args, Navigator& nav, QWidget* parent = nullptr);
    ~ImmoBiensPage() override;

    ImmoBiensState& state() const { return *state_; }
    QListView* listView() const { return list_; }
    QPushButton* addButton() const { return fab_; }
    ImmeubleCardDelegate* delegate() const { return delegate_; }

    void tapRow(int row);
    void tapHit(int row, int hit);
    void openAddMenu();
    void addImmeuble();
    void addBien();
    void edit(const BienImmobilier& b);
    void confirmDelete(const BienImmobilier& b);
    void deleteNow(const BienImmobilier& b);
    // The building card's menu as it is built at each opening: its entries' values.
    QStringList menuEntries() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildFilters();
    void buildContent();
    bool mobile() const;

    ImmoUiSources sources_;
    Navigator& nav_;
    ImmoBiensState* state_;
    ViewModeToggle* toggle_;
    QVBoxLayout* filters_;
    QVBoxLayout* content_;
    QListView* list_ = nullptr;
    ImmeubleCardDelegate* delegate_ = nullptr;
    QPushButton* fab_ = nullptr;
    bool builtMobile_ = false;
    bool builtTable_ = false;
    FiltreBiensType builtFiltre_;
};

// Registers the property list, the building page and the building form.
void registerImmoBiensScreens(ImmoUiSources sources);
