#pragma once

#include <QWidget>

class Navigator;
class WriteGuardService;

// What the window holds each page of its stack in. Escape goes back the page's own way (its
// PageBack arrow), else the navigator's back. A page whose bar carries no connectivity
// indicator gets one pinned in its top-right corner, as large as the button alone, so nothing
// of the page under it stops taking clicks.
class PageHost : public QWidget {
    Q_OBJECT
public:
    // guard: what the pinned indicator shows; it outlives the host.
    PageHost(QWidget* page, Navigator& nav, WriteGuardService& guard, QWidget* parent = nullptr);

    QWidget* page() const { return page_; }
    WriteGuardService& guard() const { return guard_; }
    Navigator& navigator() const { return nav_; }
    // Escape's work.
    void goBack();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeIndicator();

    QWidget* page_;
    Navigator& nav_;
    WriteGuardService& guard_;
    QWidget* indicator_ = nullptr;
};
