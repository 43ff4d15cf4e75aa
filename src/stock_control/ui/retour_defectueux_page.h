#pragma once

#include "stock_control/retour_defectueux_page_state.h"

#include <QWidget>

#include <vector>

class Chip;
class ModulePageFrame;
class Navigator;
class QBoxLayout;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;
class RetourTileDelegate;
class ToastCenter;

// One shop's defective returns over a period: the period chip and the compensation chips, the
// three figures, and the list painted as tiles; the app bar prints the report of what is
// shown. Below 600 pixels the figures stand one under the other.
class RetourDefectueuxPage : public QWidget {
    Q_OBJECT
public:
    RetourDefectueuxPage(RetourDefectueuxSources sources, ToastCenter& toasts, Boutique shop,
                         std::optional<RetourDefectueuxPageState::Period> period, Navigator& nav, QWidget* parent = nullptr);
    ~RetourDefectueuxPage() override;

    RetourDefectueuxPageState& state() { return *state_; }
    QToolButton* printButton() const { return print_; }
    QListView* list() const { return list_; }
    const RetourTileDelegate* delegate() const { return delegate_; }

    void print();
    void pickPeriod();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* filters();
    QWidget* figures();
    void sync();

    ToastCenter& toasts_;
    RetourDefectueuxPageState* state_;
    ModulePageFrame* frame_ = nullptr;
    QToolButton* print_ = nullptr;
    QToolButton* period_ = nullptr;
    QLabel* periodLine_ = nullptr;
    std::vector<Chip*> chips_;
    QBoxLayout* figureRow_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* qty_ = nullptr;
    QLabel* amount_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* empty_ = nullptr;
    QListView* list_ = nullptr;
    RetourTileDelegate* delegate_ = nullptr;
};

// The returns page under ModuleRoutes::retourDefectueux (shop, "date_debut", "date_fin").
void registerRetourDefectueuxPage(RetourDefectueuxSources sources, ToastCenter& toasts);
