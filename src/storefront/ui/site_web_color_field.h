#pragma once

#include "storefront/site_web_color_field_state.h"

#include <QWidget>

#include <functional>

class FormState;
class QLineEdit;
class QToolButton;

// The accent colour's text field ("site_web_couleur" of the page's form) with a swatch of the
// colour that opens the colour dialog.
class SiteWebColorField : public QWidget {
    Q_OBJECT
public:
    SiteWebColorField(FormState& form, const QString& initialText, std::function<void(const QString&)> onChanged,
                      QWidget* parent = nullptr);
    static inline const QString fieldName = QStringLiteral("site_web_couleur");
    SiteWebColorFieldState& state() { return state_; }
    QLineEdit* edit() const { return edit_; }
    QToolButton* swatch() const { return swatch_; }
    // Opens the dialog on the swatch's colour; a confirmed colour replaces the text.
    void openColorPicker();

private:
    void paintSwatch();
    FormState& form_;
    SiteWebColorFieldState state_;
    QLineEdit* edit_;
    QToolButton* swatch_;
};
