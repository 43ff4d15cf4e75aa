#pragma once

#include <QWidget>

#include <functional>

class QVBoxLayout;
class SiteWebDomainSectionState;

// The custom domain's guide under the domain field: the status line, the public address, then
// the success banner of an active domain, or the three steps (progress bar, cards with the
// zone-mode selector, the registrar help and the record tiles) while records are to be created.
// It shows what its section's state holds and is rebuilt whenever that changes.
class SiteWebDomainWizard : public QWidget {
    Q_OBJECT
public:
    explicit SiteWebDomainWizard(SiteWebDomainSectionState& state, QWidget* parent = nullptr);

    bool helpOpen() const { return helpOpen_; }
    void toggleHelp();

private:
    void rebuild();
    QWidget* statusLine();
    QWidget* addressRow();
    QWidget* successBanner();
    QWidget* progressBar(int current);
    QWidget* stepCard(int number, const QString& title, bool current, bool done, QWidget* content);
    QWidget* zoneModeSelector();
    QWidget* registrarHelp();
    QWidget* recordTile(int index);
    QWidget* copyRow(const QString& name, const QString& label, const QString& value, const QString& second,
                     std::function<void()> onCopy);
    QWidget* verifyButton();

    SiteWebDomainSectionState& state_;
    QVBoxLayout* column_;
    // The help panel's open state: the view's own, kept across rebuilds.
    bool helpOpen_ = false;
};
