#pragma once

#include "storefront/storefront_theme_picker_state.h"

#include <QWidget>

#include <functional>

class QLabel;
class QListView;
class QPushButton;

// The grid of theme cards under its title and hint, one painted list over the state's model;
// a tap hands the style's id to onSelected, and the caller sets the selection back.
class StorefrontThemePicker : public QWidget {
    Q_OBJECT
public:
    StorefrontThemePicker(const QString& selectedStyleId, const QString& accentHex, std::function<void(const QString&)> onSelected,
                          QWidget* parent = nullptr);
    StorefrontThemePickerState& state() { return state_; }
    QListView* grid() const { return grid_; }
    QPushButton* moreButton() const { return more_; }
    int columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

private:
    void relayout();
    StorefrontThemePickerState state_;
    QLabel* title_;
    QLabel* hint_;
    QListView* grid_;
    QPushButton* more_;
    int columns_ = 1;
};
