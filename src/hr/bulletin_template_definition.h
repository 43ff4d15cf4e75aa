#pragma once

#include <QString>

// How the payslip's page head, lines table, totals and key figures are drawn; values in the
// order the picker lists them (nothing stores them).
enum class BulletinHeaderVariant { standard, centered, topBand, split, compact };
enum class BulletinTableVariant { light, bordered, striped, ledger };
enum class BulletinTotalsVariant { right, fullBar, boxed, table };
enum class BulletinMetricsVariant { row, grid, inline_, pills };

// One of the ten built-in payslip layouts: a fixed combination of the four variants, the page
// margins, a font scale and an accent colour. Its id is what "modele_bulletin" stores.
struct BulletinTemplateDefinition {
    int id = 1;
    QString labelKey;
    QString descriptionKey;
    BulletinHeaderVariant header = BulletinHeaderVariant::standard;
    BulletinTableVariant table = BulletinTableVariant::light;
    BulletinTotalsVariant totals = BulletinTotalsVariant::right;
    BulletinMetricsVariant metrics = BulletinMetricsVariant::row;
    double marginHorizontal = 48;  // points
    double marginVertical = 44;
    double fontScale = 1.0;
    quint32 accentColor = 0xFF111111;  // ARGB

    // In the current locale.
    QString label() const;
    QString description() const;
    // Layout 4's employee block sits in a framed section box.
    bool framedEmployee() const { return id == 4; }
};
