#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <optional>

class QAbstractScrollArea;
class QWidget;

// Pulling a scrolled page down from its top asks for a refresh: a drag of the pointer or of a
// finger started anywhere on the page, or a touchpad's two-finger scroll, once it passes the
// threshold. A drag that pulled does not also tap what it started on.
class PullToRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr int thresholdPx = 72;

    // Watches the area; the watcher is the area's.
    static PullToRefresh* attach(QAbstractScrollArea* area);

signals:
    void pulled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PullToRefresh(QAbstractScrollArea* area);
    bool onPage(QObject* watched) const;
    bool atTop() const;

    QAbstractScrollArea* area_;
    std::optional<QPointF> start_;
    QPointer<QWidget> pressedOn_;
    bool armed_ = false;
    std::optional<double> touchpadPull_;
};
