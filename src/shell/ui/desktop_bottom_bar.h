#pragma once

#include "shell/bottom_bar_tabs.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;
class QLabel;

// The bottom bar of the main screens on desktop and tablet windows: one tab per section the
// session user may use, sharing the width; nothing at all on phone-sized windows.
class DesktopBottomBar : public QWidget {
    Q_OBJECT
public:
    // changePage runs a tab's navigation; it calls its second argument when nothing opened
    // (refused tab, quit shop sheet), which moves the highlight back.
    using ChangePage = std::function<void(int index, std::function<void()> cancelled)>;
    // session: whose rights choose the tabs; none: nobody is signed in.
    DesktopBottomBar(const SessionServices* session, std::optional<int> currentIndex, ChangePage changePage, QWidget* parent = nullptr);

    // The hosting screen rebuilt the bar with its index.
    void setCurrentIndex(std::optional<int> currentIndex);
    // Reads the tabs and their labels again (the session's rights or kind of shop changed).
    void rebuildTabs();
    int selectedIndex() const { return selection_.selected(); }
    // Whether the bar takes room in a window of this size (phone-sized: never).
    static bool shownFor(const QSize& windowSize, double devicePixelRatio);
    // Shows or hides the bar for its window's size.
    void fitWindow(const QSize& windowSize);
    void tap(int index);
    QWidget* tabWidget(int index) const;
    QStringList tabLabels() const;
    QRectF highlightRect() const { return highlight_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void addTabs();
    void restyle();
    QRectF targetRect() const;
    void moveHighlight(bool animate);

    const SessionServices* session_;
    BottomBarSelection selection_;
    ChangePage changePage_;
    std::vector<BottomTab> tabs_;
    QList<QWidget*> tabWidgets_;
    QRectF highlight_;
    QVariantAnimation* anim_;
};
