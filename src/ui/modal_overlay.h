#pragma once

#include <QColor>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

// The dialog layer: modal surfaces drawn inside the window (touch-friendly, no native
// windows), stacked, each taking all input below it until it is closed.
class ModalOverlay : public QWidget {
    Q_OBJECT
public:
    // host: a widget of the window to cover (its top-level is used); nullptr: the active window.
    explicit ModalOverlay(QWidget* host = nullptr, const QColor& scrim = QColor(15, 23, 42, 110));
    ~ModalOverlay() override;

    static QWidget* hostWindow(QWidget* from = nullptr);
    // The topmost open overlay of a window (of the active window when host is nullptr).
    static ModalOverlay* top(QWidget* host = nullptr);
    // Closes the topmost sheet or dialog with a value; false when none is open.
    static bool closeTop(const QVariant& result = QVariant(), QWidget* host = nullptr);

    // An overlay belongs to the page it was opened over: a page pushed above it hides it until
    // that page goes, and it closes when its own page goes. The window's navigator tells these.
    // Open overlays of the window not yet given a page become this page's.
    static void adoptOpen(QWidget* window, QWidget* page);
    // Shows the overlays of this page and hides those of every other.
    static void showOnlyPage(QWidget* window, QWidget* page);
    // Closes (with nothing) the overlays of this page, or all of the window's when page is nullptr.
    static void closeOfPage(QWidget* window, QWidget* page);

    void open();
    void close(const QVariant& result = QVariant());
    bool isOpen() const { return open_; }
    // Tapping the scrim dismisses (closes with nothing) when allowed.
    void setDismissible(bool on) { dismissible_ = on; }
    bool dismissible() const { return dismissible_; }

    // Completes with the value the overlay is closed with.
    QCoro::Task<QVariant> result();
    void onClosed(std::function<void(const QVariant&)> callback);

signals:
    void closed(const QVariant& result);

protected:
    virtual void layoutContent() {}
    // The centred white card of the small dialogs (calendar, time): placed at most maxWidth
    // wide, and painted with its shadow over the scrim.
    void centreCard(QWidget* card, int maxWidth);
    void paintCard(const QWidget* card);
    // True when a press at this point falls on the scrim (outside the content).
    virtual bool onScrim(const QPoint& pos) const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QColor scrim_;
    QPointer<QWidget> page_;
    bool adopted_ = false;
    bool parked_ = false;  // hidden under a page pushed above its own
    bool open_ = false;
    bool closing_ = false;
    bool dismissible_ = true;
};
