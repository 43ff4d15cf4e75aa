#pragma once

#include <QString>
#include <QWidget>

// A screen that can show a snack bar at its bottom edge. Pages implement it (or own a widget
// that does); controls find the nearest one by walking up their parents.
class SnackBarHost {
public:
    static constexpr int kDefaultDurationMs = 4000;

    virtual ~SnackBarHost() = default;
    virtual void hideCurrentSnackBar() = 0;
    virtual void showSnackBar(const QString& text, int durationMs = kDefaultDurationMs) = 0;

    // The widget itself or its closest ancestor that is a host; null when there is none.
    static SnackBarHost* nearest(QWidget* from) {
        for (QWidget* w = from; w; w = w->parentWidget())
            if (auto* host = dynamic_cast<SnackBarHost*>(w)) return host;
        return nullptr;
    }
};
