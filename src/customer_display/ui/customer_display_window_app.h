#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QScreen;

// The customer display's own window. For now it shows the idle welcome view; the cart and
// thank-you views come with the selling screen.
class CustomerDisplayWindowApp : public QWidget {
    Q_OBJECT
public:
    explicit CustomerDisplayWindowApp(QWidget* parent = nullptr);

    // The display the window goes to: the one named, else (unknown or none, with several
    // displays) the first that is not the primary one, else the primary one.
    static QScreen* targetScreen(const std::optional<QString>& displayId);
    // Places the window on its display, remembers the display id and shows it.
    void prepareStandalone(const std::optional<QString>& displayId);
    const QString& displayId() const { return displayId_; }

private:
    QString displayId_;
};
