#pragma once

#include "shop_admin/config_boutique_category.h"
#include "shop_admin/config_boutique_page_state.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QStackedWidget;

struct ConfigBoutiqueInputs {
    QString title;
    std::vector<ConfigBoutiqueCategory> categories;
    QString logo;
    std::optional<QString> telephone;
    std::optional<QString> adresse;
    int initialIndex = 0;
    std::vector<ConfigBoutiqueTile> quickActions;
    bool embedded = false;
};

// A shop's configuration hub: on a desktop (and always embedded) the shop's card and the
// sections beside the chosen section's tiles, the quick-access card above them; on a phone the
// list of sections, each opening its tiles. It writes nothing itself: its tiles do.
class ConfigBoutiquePage : public QWidget {
    Q_OBJECT
public:
    explicit ConfigBoutiquePage(ConfigBoutiqueInputs inputs, QWidget* parent = nullptr);

    const ConfigBoutiquePageState& state() const { return state_; }
    bool phoneLayout() const { return phone_; }
    // A back request: true when it closed a phone's section rather than leaving the page.
    bool handleBack();
    // The app bar's title for the layout shown.
    QString barTitle() const;
    // The header card's logo: the picture when the text gives one, else the gradient circle.
    bool logoShowsPicture() const { return logoPicture_; }

signals:
    void titleChanged(const QString& title);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // fade: a phone's own move between the list and a section (200 ms), not a resize.
    void rebuild(bool fade = false);
    QWidget* desktopBody();
    QWidget* phoneBody();
    QWidget* headerCard();
    void fadeIn(QWidget* body);

    ConfigBoutiqueInputs in_;
    ConfigBoutiquePageState state_;
    bool phone_ = false;
    bool logoPicture_ = false;
    QWidget* body_ = nullptr;
};
