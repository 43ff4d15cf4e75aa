/*
 * Reads a PDF back through poppler's command-line tools and lists what is wrong with one page.
 * checkPage looks at the page's text, then its word boxes, then its pixels, which also show lines
 * and pictures that have no word box. checkHeadings needs the words alone. Both append every
 * finding and carry on, so one run reports them together.
 */
#include "pdf_page_check.h"

#include "poppler.h"
#include "shown_text.h"

#include <QImage>
#include <QSet>
#include <QTemporaryDir>

namespace renders {
namespace {

// NFKC turns a ligature such as the single character for fi into plain letters. Expected texts are
// compared as given, so they must already have this form and single blanks.
QString plain(const QString& s) { return poppler::squeeze(s).normalized(QString::NormalizationForm_KC); }

// Where the page's outer band holds ink: content drawn up to the edge runs off the paper.
QString inkOnTheEdge(const QByteArray& pdf, int page) {
    QTemporaryDir dir;
    // At 36 dpi a pixel is 2 points, so the 2-pixel band covers the outer 4 points. pdftoppm pads
    // page numbers to one width, which keeps name order the same as page order.
    const QStringList pngs = poppler::toPng(pdf, dir.filePath(QStringLiteral("p")), 36);
    // When rendering fails there are too few files; this text then becomes a finding instead of a
    // silent pass.
    if (pngs.size() < page) return QStringLiteral("not rendered");
    const QImage img = QImage(pngs[page - 1]).convertToFormat(QImage::Format_RGB32);
    const int band = 2;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (x >= band && x < img.width() - band && y >= band && y < img.height() - band) continue;
            if (qGray(img.pixel(x, y)) < 200) return QStringLiteral("at %1,%2 of %3x%4 px").arg(x).arg(y).arg(img.width()).arg(img.height());
        }
    return {};
}

}  // namespace

QList<Finding> checkPage(const QByteArray& pdf, int page, const QStringList& expected) {
    QList<Finding> out;
    const QString where = QStringLiteral("page %1").arg(page);
    const QString text = plain(poppler::pageText(pdf, page));
    for (const QString& want : expected)
        if (!text.contains(want)) out.push_back({QStringLiteral("missing"), where, want, QStringLiteral("not in the page's text")});
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (const QString key = rawKeyIn(line); !key.isEmpty())
            out.push_back({QStringLiteral("raw key"), where, line.trimmed(), key});
    // The size is the first page's, whichever page is checked, with half a point of tolerance on
    // each side.
    const QRectF paper(QPointF(0, 0), poppler::info(pdf).pageSize);
    for (const poppler::Word& w : poppler::words(pdf))
        if (w.page == page && !paper.adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.box))
            out.push_back({QStringLiteral("off the page"), where, w.text,
                           QStringLiteral("box %1,%2-%3,%4 pt").arg(w.box.left()).arg(w.box.top()).arg(w.box.right()).arg(w.box.bottom())});
    if (const QString ink = inkOnTheEdge(pdf, page); !ink.isEmpty())
        out.push_back({QStringLiteral("off the page"), where, QString(), QStringLiteral("ink on the edge ") + ink});
    return out;
}

QList<Finding> checkHeadings(const QByteArray& pdf, int page, const QStringList& headings) {
    QList<Finding> out;
    const QString where = QStringLiteral("page %1").arg(page);
    // A heading "Quantity" broken into "Quan" and "tity" puts two other words in this set, so
    // looking up the whole word fails.
    QSet<QString> onPage;
    for (const poppler::Word& w : poppler::words(pdf))
        if (w.page == page) onPage.insert(w.text.normalized(QString::NormalizationForm_KC));
    for (const QString& heading : headings)
        for (const QString& word : heading.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (!onPage.contains(word.normalized(QString::NormalizationForm_KC)))
                out.push_back({QStringLiteral("split word"), where, word, QStringLiteral("of the heading \"%1\" not whole on the page").arg(heading)});
    return out;
}

}  // namespace renders
