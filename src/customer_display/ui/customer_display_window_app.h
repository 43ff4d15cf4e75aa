#pragma once

#include "platform/dorvik_shared_storage.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class CustomerDisplayLive;
class CustomerDisplayPage;
class CustomerDisplayWindowState;
class QGuiApplication;
class ProduitImageLoader;
class QScreen;
namespace platform {
class Clock;
}

// The display process's window: the customer display page, full screen on its screen, following
// the shared files through its state. It opens no store, database or session of the till.
class CustomerDisplayWindowApp : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLeaveFullScreenMs = 450;
    static constexpr int kFallbackWidth = 1280;
    static constexpr int kFallbackHeight = 800;

    // images: where the shop's logo is fetched and kept; app: whose screens it follows and whose
    // quit ends its beat.
    CustomerDisplayWindowApp(platform::DorvikSharedStorage storage, platform::Clock& clock, ProduitImageLoader& images,
                             QGuiApplication& app, QWidget* parent = nullptr);
    ~CustomerDisplayWindowApp() override;

    // The screen the window goes to: the one named, else (unknown or none, with several
    // screens) the first that is not the primary one; none with one screen.
    static QScreen* targetScreen(const std::optional<QString>& displayId);
    // Titles, places and shows the window, then starts following the shared files.
    QCoro::Task<void> prepareStandaloneCustomerWindow(std::optional<QString> displayId);
    // Full screen on the screen, leaving full screen first (and waiting for it) when it is in it;
    // one screen or none found: 1280 × 800, centred, not full screen.
    QCoro::Task<void> placeOnDisplay(std::optional<QString> displayId);
    // After each change, writes the window's state and a picture of its page into the folder
    // (the two-process test's probe).
    void setProbeFolder(const QString& folder);

    CustomerDisplayLive& live() const { return *live_; }
    CustomerDisplayPage* page() const { return page_; }
    CustomerDisplayWindowState& state() const { return *state_; }
    // The screen the last placement put the window on; empty for the fallback.
    const QString& placedScreen() const { return placed_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void setShown(bool shown);
    void writeProbe();

    platform::DorvikSharedStorage storage_;
    platform::Clock& clock_;
    std::unique_ptr<CustomerDisplayLive> live_;
    CustomerDisplayPage* page_;
    CustomerDisplayWindowState* state_;
    QString placed_;
    QString probe_;
    bool probeDue_ = false;
};
