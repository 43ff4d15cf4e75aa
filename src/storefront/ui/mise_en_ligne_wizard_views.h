#pragma once

#include "session/boutique.h"

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class ProduitImageLoader;

// The go-live wizard's pieces: stateless views that show their inputs and hand taps to the
// wizard's state.

// The green band on top: close, title, skip (when given), "step n / 5", five segments and the
// step's name.
class WizardTopBar : public QWidget {
    Q_OBJECT
public:
    WizardTopBar(int step, std::function<void()> onClose, std::function<void()> onSkip, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The white band under a step holding its main button.
class WizardBottomBar : public QWidget {
    Q_OBJECT
public:
    explicit WizardBottomBar(QWidget* child, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A step's heading: its title, larger on wide pages, and its subtitle.
class SoftSliverHeader : public QWidget {
    Q_OBJECT
public:
    SoftSliverHeader(const QString& title, const QString& subtitle, int horizontalPadding, QWidget* parent = nullptr);
};

// A tappable card of the goal step; the recommended one is framed and badged.
class IntentCard : public QAbstractButton {
    Q_OBJECT
public:
    IntentCard(const QString& icon, const QString& title, const QString& subtitle, bool recommended, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint&) const override { return true; }

private:
    bool recommended_;
};

// A theme of the look step, in the style's own page colour with the accent's bar.
class ThemeChoiceTile : public QAbstractButton {
    Q_OBJECT
public:
    ThemeChoiceTile(const QString& styleId, bool selected, const QString& accentHex, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint&) const override { return true; }

private:
    QString styleId_;
    bool selected_;
    QColor accent_;
    QColor page_;
};

// A round swatch of the look step's accents, outlined when chosen.
class AccentSwatch : public QAbstractButton {
    Q_OBJECT
public:
    AccentSwatch(const QColor& colour, bool selected, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor colour_;
    bool selected_;
};

// A share of the sharing step, ticked once done; a done share can be repeated.
class ShareActionTile : public QAbstractButton {
    Q_OBJECT
public:
    ShareActionTile(const QString& icon, const QString& title, const QString& subtitle, bool done, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint&) const override { return true; }

private:
    bool done_;
};

// One line of the sharing step's checklist.
class ChecklistRow : public QWidget {
    Q_OBJECT
public:
    ChecklistRow(const QString& label, bool done, QWidget* parent = nullptr);
};

// The shop's logo in a pale green circle, else its initial.
class LogoAvatar : public QWidget {
    Q_OBJECT
public:
    LogoAvatar(const Boutique& shop, ProduitImageLoader& images, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {56, 56}; }
    const QString& initial() const { return initial_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString initial_;
    QImage picture_;
};
