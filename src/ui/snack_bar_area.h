#pragma once

#include "clock/clock.h"
#include "ui/snack_bar_host.h"

#include <QWidget>

#include <memory>

// A page's snack-bar host: wraps the page and shows one message at a time in a dark bar at
// its bottom edge, for the given time on the clock given (which outlives it).
class SnackBarArea : public QWidget, public SnackBarHost {
    Q_OBJECT
public:
    SnackBarArea(QWidget* page, platform::Clock& clock, QWidget* parent = nullptr);
    void showSnackBar(const QString& text, int durationMs = kDefaultDurationMs) override;
    void hideCurrentSnackBar() override;
    QString currentText() const { return text_; }
    bool isShowing() const { return !text_.isEmpty(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QRect barRect() const;
    class Bar;
    platform::Clock& clock_;
    Bar* bar_;
    QString text_;
    std::unique_ptr<platform::Timer> timer_;
};
