#pragma once

#include "session/site_web_boutique.h"
#include "storefront/site_web_domain_section_state.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QStackedWidget;
class QToolButton;
class SiteWebDomainWizard;
class ToastCenter;

// The custom-domain section of a shop's storefront settings: the explanation, the domain field
// whose end button (or the keyboard's return) prepares the domain, and the wizard under it.
// Without the storefront's right the field and the buttons are there but do nothing.
class SiteWebDomainSection : public QWidget {
    Q_OBJECT
public:
    SiteWebDomainSection(SiteWebDomainSources sources, SiteWebBoutique settings, std::function<void(const SiteWebBoutique&)> onChanged,
                         ToastCenter& toasts, QWidget* parent = nullptr);
    ~SiteWebDomainSection() override;

    SiteWebDomainSectionState& state() const { return *state_; }
    QLineEdit* field() const { return field_; }
    QToolButton* prepareButton() const { return prepare_; }
    SiteWebDomainWizard* wizard() const { return wizard_; }

protected:
    // The enterprise's twin builds on the same view over its own state.
    SiteWebDomainSection(SiteWebDomainSectionState* state, ToastCenter& toasts, QWidget* parent);

private:
    void build();
    void follow();

    SiteWebDomainSectionState* state_;
    ToastCenter& toasts_;
    QLineEdit* field_ = nullptr;
    QToolButton* prepare_ = nullptr;
    QWidget* spinner_ = nullptr;
    QStackedWidget* end_ = nullptr;
    SiteWebDomainWizard* wizard_ = nullptr;
};
