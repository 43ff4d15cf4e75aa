#pragma once

#include <QWidget>

// A numbered step of an import sheet: a rounded square, green with a check once done, brand
// green with its number while active, grey otherwise, and the step's title beside it.
class ImportStepMarker : public QWidget {
    Q_OBJECT
public:
    ImportStepMarker(int number, const QString& title, bool active, bool done, QWidget* parent = nullptr);

    bool active() const { return active_; }
    bool done() const { return done_; }

private:
    bool active_;
    bool done_;
};
