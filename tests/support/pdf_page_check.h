#pragma once

#include "render_finding.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// What a person checks in a document's page: the sections there, no raw translation key, and
// nothing running off the paper.
namespace renders {

// Findings for one page (1-based): an expected text missing from it, a line showing a raw key,
// a word whose box leaves the page, ink on the page's outer edge.
QList<Finding> checkPage(const QByteArray& pdf, int page, const QStringList& expected);

// Findings for the headings of a page's tables: each word of each heading whole on the page, not
// broken over two lines.
QList<Finding> checkHeadings(const QByteArray& pdf, int page, const QStringList& headings);

}  // namespace renders
