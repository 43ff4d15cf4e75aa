#pragma once

#include "ui/modal_overlay.h"

class QVBoxLayout;

// A modal bottom sheet: a white panel rising from the bottom edge with rounded top corners,
// lifted above the on-screen keyboard. Dismissed by a tap outside it or by dragging it down
// (when dismissible), or closed with a value.
class BottomSheet : public ModalOverlay {
    Q_OBJECT
public:
    enum class Height {
        Exact,      // always heightFactor × the window's height
        FitContent  // as tall as the content needs, at most heightFactor × the height
    };
    explicit BottomSheet(QWidget* host = nullptr, double heightFactor = 0.88, Height mode = Height::Exact);

    // The panel's layout: the caller adds the handle, header and body.
    QVBoxLayout* panelLayout() const { return layout_; }
    QWidget* panel() const { return panel_; }
    void setPanelColor(const QColor& c);

    double heightFactor() const { return factor_; }
    // The height of the on-screen keyboard; the platform's input method unless a test sets it.
    void setKeyboardInset(int px);
    int keyboardInset() const;
    // The widest a sheet grows on large windows, so forms stay readable on desktops.
    static constexpr int maxPanelWidth = 760;
    // A narrower limit for a sheet that holds a short form.
    void setMaxPanelWidth(int px) { maxWidth_ = px; }
    // Dragging the top band then makes the panel taller or shorter within these shares of the
    // window's height instead of dismissing it.
    void setDragRange(double minFactor, double maxFactor);

    QRect panelGeometry() const;

protected:
    void layoutContent() override;
    bool onScrim(const QPoint& pos) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* panel_;
    QVBoxLayout* layout_;
    double factor_;
    Height mode_;
    int maxWidth_ = maxPanelWidth;
    int keyboardOverride_ = -1;
    int dragStartY_ = -1;
    int dragOffset_ = 0;
    double minFactor_ = 0, maxFactor_ = 0;  // no range: a drag down dismisses
    double dragStartFactor_ = 0;
};
