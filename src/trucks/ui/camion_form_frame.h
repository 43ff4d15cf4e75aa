#pragma once

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

// The page of a truck form over the screen it was opened from: a dialog of at most maxWidth,
// centred, on a desktop; a sheet rising from the bottom on a phone. The layout follows the
// page's size at every resize.
class CamionFormFrame : public QWidget {
    Q_OBJECT
public:
    explicit CamionFormFrame(int maxWidth, QWidget* parent = nullptr);

    QWidget* panel() const { return panel_; }
    QVBoxLayout* panelLayout() const { return layout_; }
    bool phone() const { return phone_; }
    // The scrolling body: the panel grows with what it holds, up to its limit.
    void setBody(QScrollArea* body);
    static constexpr int dialogMargin = 32;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The content changes between the layouts (a drag handle, smaller type).
    virtual void layoutChanged() {}

private:
    void place();

    int maxWidth_;
    QWidget* panel_;
    QVBoxLayout* layout_;
    QWidget* handle_;
    QScrollArea* body_ = nullptr;
    bool phone_ = false;
    bool placed_ = false;
};
