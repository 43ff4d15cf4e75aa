#pragma once

#include "session/boutique.h"
#include "storefront/ui/storefront_routes.h"

#include <QPersistentModelIndex>
#include <QWidget>

class Chip;
class ModulePageFrame;
class Navigator;
class PrimaryButton;
class PublishEntriesModel;
class PublishProductDelegate;
class PublishProductsState;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class WrappingButton;

// The product publishing page of a shop: its tools (summary, quick actions, search, status tabs,
// category pills, the bulk delivery tools behind the advanced switch) beside the products on
// wide screens and above them on phones, the products as one list view drawn by a delegate, and
// the save bar. Everything it does goes through its state.
class PublishProductsPage : public QWidget {
    Q_OBJECT
public:
    PublishProductsPage(StorefrontUiSources sources, Boutique shop, Navigator& nav, QWidget* parent = nullptr);
    ~PublishProductsPage() override;

    PublishProductsState* state() const { return state_; }
    QListView* list() const { return list_; }
    PublishProductDelegate* delegate() const { return delegate_; }
    // The product's details sheet, as a tap on its row opens it.
    void openEntry(int entryRow);
    void createArticle();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTools();
    QWidget* buildPanel();
    void sync();
    void syncCategories();
    void syncForm();

    StorefrontUiSources sources_;
    Boutique shop_;
    Navigator& nav_;
    PublishProductsState* state_;
    PublishEntriesModel* model_;
    PublishProductDelegate* delegate_;
    ModulePageFrame* frame_ = nullptr;
    QBoxLayout* body_ = nullptr;
    QScrollArea* toolsScroll_ = nullptr;
    QWidget* identity_ = nullptr;
    QLabel* publication_ = nullptr;
    QLabel* stats_ = nullptr;
    QWidget* inactive_ = nullptr;
    QLabel* progressText_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QWidget* quick_ = nullptr;
    QPushButton* publishAll_ = nullptr;
    QPushButton* unpublishAll_ = nullptr;
    QPushButton* withPhoto_ = nullptr;
    QLineEdit* search_ = nullptr;
    Chip* tabs_[3] = {nullptr, nullptr, nullptr};
    QWidget* categoryBox_ = nullptr;
    // Where the category chips sit: in the tools on a desktop, above the list on a phone, where
    // the tools' scrolled strip would cut them at its edge.
    QVBoxLayout* toolsColumn_ = nullptr;
    QVBoxLayout* panelColumn_ = nullptr;
    void placeCategories();
    QWidget* pills_ = nullptr;
    QStringList pillIds_;
    QPushButton* advanced_ = nullptr;
    QWidget* bulk_ = nullptr;
    QLineEdit* bulkField_ = nullptr;
    QList<Chip*> presets_;
    WrappingButton* applyVisible_ = nullptr;
    WrappingButton* applyCategory_ = nullptr;
    WrappingButton* applyPublished_ = nullptr;
    WrappingButton* clearVisible_ = nullptr;
    QLabel* listHint_ = nullptr;
    QToolButton* layoutList_ = nullptr;
    QToolButton* layoutGrid_ = nullptr;
    QStackedWidget* listStack_ = nullptr;
    QListView* list_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* loadingOrError_ = nullptr;
    PrimaryButton* save_ = nullptr;
    QPushButton* unsavedBar_ = nullptr;
    QToolButton* createBar_ = nullptr;
    bool phone_ = false;
    bool laidOut_ = false;
    void fitGrid();
    // The full rows have their boxes for the rows in view only.
    void openVisibleEditors();
    QList<QPersistentModelIndex> editors_;
};
