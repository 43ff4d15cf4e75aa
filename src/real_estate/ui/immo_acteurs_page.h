#pragma once

#include "real_estate/ui/immo_acteur_delegate.h"
#include "real_estate/ui/immo_ui_sources.h"
#include "session/boutique.h"

#include <QWidget>

class ImmoActeursState;
class ModelStatusView;
class Navigator;
class QComboBox;
class QListView;
class QPushButton;
class QVBoxLayout;
class ViewModeToggle;

// "Locataires & acteurs": the shop's owners, tenants and managers, live, searched or filtered by
// kind, as cards or (outside a phone) a table; each control shown by right: create, edit,
// delete, and for tenants the personal-data export and the anonymisation.
class ImmoActeursPage : public QWidget {
    Q_OBJECT
public:
    ImmoActeursPage(ImmoUiSources sources, Boutique shop, Navigator& nav, QWidget* parent = nullptr);
    ~ImmoActeursPage() override;

    ImmoActeursState& state() const { return *state_; }
    QListView* listView() const { return list_; }
    ModelStatusView* statusView() const { return status_; }
    QPushButton* fabButton() const { return fab_; }
    ViewModeToggle* toggle() const { return toggle_; }
    QComboBox* kindFilter() const { return kind_; }

    // What a row's button, or a tap on a table row, runs.
    void run(ImmoActeurDelegate::Action action, int row);
    void tapRow(int row, const QPoint& inViewport);
    void openForm(std::optional<ActeurImmobilier> acteur);
    QList<ImmoActeurDelegate::Action> actionsOf(int row) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildList();
    void confirmDelete(const ActeurImmobilier& a);
    void exportActeur(const ActeurImmobilier& a);
    void confirmAnonymize(const ActeurImmobilier& a);

    ImmoUiSources sources_;
    Navigator& nav_;
    ImmoActeursState* state_;
    QVBoxLayout* listHost_;
    QListView* list_ = nullptr;
    ModelStatusView* status_ = nullptr;
    QPushButton* fab_ = nullptr;
    ViewModeToggle* toggle_ = nullptr;
    QComboBox* kind_ = nullptr;
    bool builtMobile_ = false;
    bool builtTable_ = false;
    bool built_ = false;
    // The last failure's text, shown in the error panel in place of the shared sentence.
    QString failure_;
};

// The actors' page, their form and the real-estate invoice settings, for their routes and
// openings; what the sources name outlives them.
void registerImmoActeurScreens(ImmoUiSources sources);
