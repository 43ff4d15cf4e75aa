#pragma once

#include "categories/categorie_image_actions.h"
#include "categories/categorie_page_state.h"
#include "categories/ui/categorie_list_paint.h"

#include <QWidget>

class CategorieListView;
class ModelStatusView;
class ModulePageFrame;
class Navigator;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
#include <QStackedWidget>
class QToolButton;
class QVBoxLayout;

// The category page (route "categories"): the shop's categories as cards or a table, searched,
// each with its picture and product count; the add and edit sheet, the delete, and beside the
// cards on wide screens the side panel.
class CategoriePage : public QWidget, public WebImagePorts {
    Q_OBJECT
public:
    CategoriePage(Boutique shop, bool withDrawer, Navigator& nav, CategoriePageSources sources, QWidget* parent = nullptr);
    ~CategoriePage() override;

    CategoriePageState& state() { return *state_; }
    CategorieImageActions& images() { return *images_; }
    ModulePageFrame* frame() const { return frame_; }
    CategorieListView* listView() const { return view_; }
    ModelStatusView* statusView() const { return status_; }
    QToolButton* viewToggle() const { return toggle_; }
    QPushButton* addButton() const { return fab_; }
    QWidget* sidePanel() const { return side_; }

    void onTapped(int row, CategorieListPaint::Hit hit);
    void showAddCategorieWidget(std::optional<Categorie> categorie = std::nullopt);
    void openCategorieModal();
    void showGuide();
    QCoro::Task<std::optional<QString>> askImageUrl() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuildView();
    void refreshSide();
    void relayoutSearch();
    void placeFab();
    void askDelete(const Categorie& c);
    void refused();
    QWidget* emptyState();

    CategoriePageState* state_;
    CategorieImageActions* images_;
    ModulePageFrame* frame_;
    QWidget* content_;
    QToolButton* toggle_ = nullptr;
    QPushButton* fab_ = nullptr;
    QWidget* compactSearch_ = nullptr;
    QLineEdit* compactEdit_ = nullptr;
    QWidget* wideSearch_ = nullptr;
    QLineEdit* wideEdit_ = nullptr;
    QHBoxLayout* listRow_ = nullptr;
    QVBoxLayout* listHost_ = nullptr;
    CategorieListView* view_ = nullptr;
    ModelStatusView* status_ = nullptr;
    QStackedWidget* side_ = nullptr;
    bool builtShowTable_ = false;
    bool builtCompact_ = false;
};
