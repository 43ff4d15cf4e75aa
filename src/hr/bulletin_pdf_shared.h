#pragma once

#include "docdb/value.h"
#include "hr/bulletin_pdf_context.h"
#include "pdf/pdf_layout.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The pieces of the payslip document: text and number rules, the order of the blocks on the
// page, the blocks every layout shares, and the page heads, key figures and totals that change
// with the layout's variants.
namespace BulletinPdfShared {

// ---- Text and numbers
// The value as a finite double, else the fallback.
double num(double value, double fallback = 0);
// Empty gives "-"; dashes, bullets, middle dots and no-break spaces made plain.
QString txt(const QString& text);
// 05/03/2025 in local time.
QString fmtDate(const QDateTime& date);
// A count, hours or a multiplier in French form, to two decimals at most ("176", "7,5", "0,05").
QString decimalLabel(double value);
// "176 h", "7,5 h".
QString hoursLabel(double hours);
// A line's base and rate as printed: an overtime line's base in hours and its rate as money;
// any other rate a plain number in French form.
QString baseLabel(const BulletinPdfContext& ctx, const LigneBulletin& line);
QString rateLabel(const BulletinPdfContext& ctx, const LigneBulletin& line);

// ---- The document
BulletinPdfContext buildContext(const Bulletin& bulletin, std::optional<QByteArray> logo,
                                const BulletinTemplateDefinition& layout);
std::vector<pdf::BlockPtr> buildBody(const BulletinPdfContext& ctx);
// A4 portrait with the layout's margins, the body as its flow. Needs the Noto fonts loaded.
pdf::Document document(const BulletinPdfContext& ctx);
// The gap between blocks: 14 under a compact head, else 20.
double blockGap(const BulletinPdfContext& ctx);

// ---- Blocks every layout shares
pdf::BlockPtr sectionLabel(const BulletinPdfContext& ctx, const QString& key);
pdf::BlockPtr sectionBox(const BulletinPdfContext& ctx, const QString& key, pdf::BlockPtr content);
pdf::BlockPtr field(const BulletinPdfContext& ctx, const QString& labelKey, const QString& value, bool prominent = false);
pdf::BlockPtr employeeBlock(const BulletinPdfContext& ctx);
// The four key figures: label and value.
std::vector<std::pair<QString, QString>> metricItems(const BulletinPdfContext& ctx);
pdf::BlockPtr linesTable(const BulletinPdfContext& ctx);
pdf::BlockPtr ytdBlock(const BulletinPdfContext& ctx);
pdf::BlockPtr absencesBlock(const BulletinPdfContext& ctx);
pdf::BlockPtr noteBlock(const BulletinPdfContext& ctx);
pdf::BlockPtr signatures(const BulletinPdfContext& ctx);

// ---- Blocks of the layout's variants
pdf::BlockPtr header(const BulletinPdfContext& ctx);
pdf::BlockPtr metricsBlock(const BulletinPdfContext& ctx);
// The employee block and the key figures on one line of text under it.
pdf::BlockPtr metricsInline(const BulletinPdfContext& ctx);
pdf::BlockPtr totalsBlock(const BulletinPdfContext& ctx);
pdf::BlockPtr companyInfo(const BulletinPdfContext& ctx, pdf::Align align = pdf::Align::Left);
pdf::BlockPtr payslipMeta(const BulletinPdfContext& ctx, pdf::Align align = pdf::Align::Right);
// The logo in a size x size square; none without logo bytes.
pdf::BlockPtr logo(const BulletinPdfContext& ctx, double size = 56);
pdf::BlockPtr totalLine(const BulletinPdfContext& ctx, const QString& label, const QString& amount);

}  // namespace BulletinPdfShared
