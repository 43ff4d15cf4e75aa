#pragma once

#include <QWidget>

class Navigator;
class QVBoxLayout;

// A screen of the HR area that answers its caller, shown on the navigator's stack as a sheet
// risen from the bottom: the handle, the header with its icon, title, subtitle and close button,
// then the screen's own body. Closing leaves the stack without an answer.
class RhSheetPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int topGap = 40;

protected:
    RhSheetPage(Navigator& nav, const QString& name, const QString& icon, const QString& title, const QString& subtitle,
                QWidget* parent = nullptr);
    // Where the screen puts its body (and footer).
    QVBoxLayout* body() const { return body_; }
    QWidget* panel() const { return panel_; }
    Navigator& nav() const { return nav_; }
    void resizeEvent(QResizeEvent* event) override;

private:
    Navigator& nav_;
    QWidget* panel_;
    QVBoxLayout* body_;
};
