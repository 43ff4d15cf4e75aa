#pragma once

#include "selling/ui/category_produits_panel.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class CatalogueAreaState;
class CatalogueScanIntake;
class CategoryBar;
class CategoryProduitsPanel;
class OutOfStockNotice;
class QLineEdit;
class BarcodeWedgeFilter;
class QStringListModel;
class QVBoxLayout;

// The catalogue half of the selling screen: the search field that also takes wedge scans, the
// category bar and the selected category's products.
class CatalogueAreaView : public QWidget {
    Q_OBJECT
public:
    // scanner: the application's wedge filter; none takes no scans.
    CatalogueAreaView(CatalogueAreaState& state, bool mobile, BarcodeWedgeFilter* scanner = nullptr,
                      QWidget* parent = nullptr);
    ~CatalogueAreaView() override;

    void setMobile(bool mobile);
    QLineEdit* searchField() const { return search_; }
    CategoryBar* categoryBar() const { return bar_; }
    CategoryProduitsPanel* panel() const { return panel_; }
    // Shown once the shop has nothing to sell: says so, with the way to add a product.
    QWidget* emptyView() const { return empty_; }
    // The suggestions shown for the text typed last.
    const QStringList& suggestionLines() const { return lines_; }
    // Picks the suggestion at that row, as a click in the list does.
    void pickSuggestion(int row);

private:
    void rebuild();
    QWidget* emptyCatalogue();
    void typed(const QString& text);

    CatalogueAreaState& state_;
    bool mobile_;
    QLineEdit* search_;
    QStringListModel* suggestionsModel_;
    CategoryBar* bar_;
    QVBoxLayout* layout_;
    OutOfStockNotice* notice_ = nullptr;
    QPointer<CategoryProduitsPanel> panel_;
    QPointer<QWidget> empty_;
    QString panelKey_;
    std::unique_ptr<CatalogueScanIntake> intake_;
    struct Suggestions;
    std::shared_ptr<Suggestions> shownSuggestions_;
    QStringList lines_;
    int generation_ = 0;
};

// The row of category buttons: arrows on wider screens, sideways scrolling, the selected one dark.
// Only the buttons up to a little past the visible end exist; a gap as wide as the rest keeps the
// thumb and the scrolling range, and scrolling makes the next ones as they come near.
class CategoryBar : public QWidget {
    Q_OBJECT
public:
    CategoryBar(CatalogueAreaState& state, bool mobile, QWidget* parent = nullptr);
    void rebuild();
    void setMobile(bool mobile);
    // Moves the list by a distance within its bounds; animated for the arrows.
    void scrollBy(int distance, bool animate = false);
    int offset() const;
    int buttonCount() const;
    bool buttonSelected(int position) const;
    // Makes the button first if it does not exist yet.
    class QPushButton* button(int position);
    // How many buttons exist so far.
    int madeButtons() const { return int(buttons_.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeButtonsUpTo(int reach, int atLeast = 0);
    void makeButtonsInView();

    CatalogueAreaState& state_;
    bool mobile_;
    class QScrollArea* scroll_;
    QWidget* row_;
    class QToolButton* previous_;
    class QToolButton* next_;
    QList<class QPushButton*> buttons_;
    // A button never shown, styled like the others, that gives each name's width.
    class QPushButton* measure_ = nullptr;
    class QSpacerItem* rest_ = nullptr;
    QList<int> widths_;
};
