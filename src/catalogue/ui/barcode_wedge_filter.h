#pragma once

#include "catalogue/barcode_wedge.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Whether a screen may take a scan now: it still exists, is the shown page, and no sheet or dialog
// lies above it (or it lies in the topmost one).
bool canHandleBarcodeScan(const QWidget* screen);

// Watches every key press of the application for keyboard-wedge runs and hands each code to the
// newest subscribed screen able to take it. The application's wiring makes one and hands it to
// the screens that take scans. A code taken is removed from the text field it was
// typed into, and its Enter goes no further.
class BarcodeWedgeFilter : public QObject {
    Q_OBJECT
public:
    explicit BarcodeWedgeFilter(platform::Clock& clock, QObject* parent = nullptr);
    ~BarcodeWedgeFilter() override;

    // The subscription ends with the screen.
    int subscribe(QWidget* screen, std::function<void(const QString& code)> onScan);
    void unsubscribe(int id) { wedge_.unsubscribe(id); }
    // The runs this filter gathers, for a screen that subscribes with rules of its own.
    BarcodeWedge& wedge() { return wedge_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeOutOfField(const QString& code);

    BarcodeWedge wedge_;
    QPointer<QWidget> typedInto_;
};
