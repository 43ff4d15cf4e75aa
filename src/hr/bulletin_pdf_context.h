#pragma once

#include "hr/bulletin.h"
#include "hr/bulletin_template_definition.h"
#include "pdf/pdf_layout.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <optional>

// What every block of one payslip document is drawn from: the payslip, its layout, the logo,
// the company's identity from the shop copy the payslip embeds, the totals as printed and the
// money text in the shop's currency.
struct BulletinPdfContext {
    Bulletin bulletin;
    BulletinTemplateDefinition layout;
    std::optional<QByteArray> logoBytes;
    QString nom;
    QString adresse;
    QString telephone;
    QString devise = QStringLiteral("GNF");
    double totalGains = 0;
    double totalDeductions = 0;
    double net = 0;

    QColor ink() const { return QColor::fromRgba(0xFF111111); }
    QColor muted() const { return QColor::fromRgba(0xFF6B7280); }
    QColor line() const { return QColor::fromRgba(0xFFE5E7EB); }
    QColor surface() const { return QColor::fromRgba(0xFFF9FAFB); }
    QColor accent() const { return QColor::fromRgba(layout.accentColor); }

    // The money text of an amount in the shop's currency, through the document's text rule.
    QString fmt(double amount) const;
    // A nominal size times the layout's scale (the nominal size when that is not finite).
    double fs(double size) const;
    // The document's Noto text at a nominal size.
    pdf::TextStyle style(double size, std::optional<QColor> color = std::nullopt, bool bold = false,
                         double letterSpacing = 0) const;
};
