#pragma once

#include "categories/categorie_actions_state.h"

#include <QPointer>
#include <QWidget>

namespace platform {
class Clock;
}

class BottomSheet;
class QVariantAnimation;
class QVBoxLayout;

// The two page tabs of the actions sheet; the green fill slides to the chosen one over 200 ms.
class ActionPageTabs : public QWidget {
    Q_OBJECT
public:
    ActionPageTabs(QStringList labels, QWidget* parent = nullptr);
    void setCurrent(int index);
    int current() const { return current_; }
    QSize sizeHint() const override { return {320, 48}; }

signals:
    void picked(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QStringList labels_;
    int current_ = 0;
    double at_ = 0;  // the fill's place, 0 to labels - 1
    QVariantAnimation* slide_;
};

// A tile of the actions sheets: a tinted icon box, a bold title, a grey line and a chevron.
QWidget* categorieActionTile(const QString& icon, const QColor& tint, const QString& title, const QString& subtitle,
                             std::function<void()> onTap, const QString& objectName = {});

// The category's actions sheet: articles and stock on page 0, settings on page 1. Every tile
// closes the sheet, then runs its action.
class CategorieActionsSheet : public QObject {
    Q_OBJECT
public:
    // The state outlives the sheet: its actions run on once it closed. Its entrance runs on clock,
    // which outlives it too.
    static CategorieActionsSheet* open(CategorieActionsState& state, platform::Clock& clock, QWidget* host);

    CategorieActionsState& state() { return *state_; }
    BottomSheet* sheet() const { return sheet_; }
    ActionPageTabs* tabs() const { return tabs_; }

private:
    CategorieActionsSheet(CategorieActionsState& state, platform::Clock& clock, QWidget* host);
    void refresh();

    QPointer<CategorieActionsState> state_;
    QPointer<BottomSheet> sheet_;
    ActionPageTabs* tabs_ = nullptr;
    QVBoxLayout* tiles_ = nullptr;
};

// A sub-sheet of the actions: a switch's (enable, disable, choose products) or the barcodes'.
namespace CategorieActionSheets {
BottomSheet* switchSheet(CategorieActionsState& state, CategorieSwitch which, QWidget* host);
BottomSheet* barcodeSheet(CategorieActionsState& state, QWidget* host);
}  // namespace CategorieActionSheets
