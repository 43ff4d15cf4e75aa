/*
 * Lays out one button per offered connection kind and reports each click through picked. The
 * filled button is settled at construction: a click does not move it, so the owner has to build a
 * new selector to show another choice.
 */
#include "printing/ui/connection_mode_selector.h"

#include "foundation/app_translations.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPushButton>

QString ConnectionModeSelector::label(ConnectionType kind) {
    switch (kind) {
    case ConnectionType::USB: return AppTranslations::tr(QStringLiteral("mode_usb"));
    case ConnectionType::NET: return AppTranslations::tr(QStringLiteral("mode_network"));
    case ConnectionType::SERIAL: return AppTranslations::tr(QStringLiteral("mode_serial"));
    case ConnectionType::BLE: return AppTranslations::tr(QStringLiteral("mode_bluetooth"));
    }
    // Reached only by a value outside the four kinds. With no default case, compilers can warn
    // when a new kind lacks a name.
    return {};
}

ConnectionModeSelector::ConnectionModeSelector(const QList<ConnectionType>& kinds, ConnectionType chosen, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("connectionModes"));
    setAttribute(Qt::WA_StyledBackground);
    Theme::setLook(this, "modeSwitch");
    const Theme::Tokens& tk = Theme::tokens();
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(tk.spacing.xs, tk.spacing.xs, tk.spacing.xs, tk.spacing.xs);
    l->setSpacing(tk.spacing.xs);
    for (const ConnectionType kind : kinds) {
        const bool on = kind == chosen;
        auto* b = new QPushButton(label(kind), this);
        b->setObjectName(QStringLiteral("mode_") + ConnectionTypes::name(kind));
        b->setCursor(Qt::PointingHandCursor);
        Theme::setLook(b, on ? "modeHalf on" : "modeHalf");
        // The kind is captured by value, because the loop variable is gone by the time of a click.
        connect(b, &QPushButton::clicked, this, [this, kind] { emit picked(kind); });
        l->addWidget(b, 1);
        halves_.append({kind, b});
    }
}

// Null when the kind was not among those offered, so callers must check.
QPushButton* ConnectionModeSelector::half(ConnectionType kind) const {
    for (const auto& [k, b] : halves_)
        if (k == kind) return b;
    return nullptr;
}
