#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Tests read documents back with poppler-utils, each tool run with an argument list.
namespace poppler {

inline QByteArray run(const QString& tool, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(tool, args);
    if (!p.waitForStarted(10000)) return {};
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// The text of the document, laid out as on the page when asked.
inline QString text(const QByteArray& pdf, bool layout = true) {
    QStringList args;
    if (layout) args << QStringLiteral("-layout");
    args << QStringLiteral("-") << QStringLiteral("-");
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), args, pdf));
}

// The text of one page (1-based).
inline QString pageText(const QByteArray& pdf, int page) {
    return QString::fromUtf8(run(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                  QStringLiteral("-l"), QString::number(page), QStringLiteral("-"),
                                  QStringLiteral("-")},
                                 pdf));
}

struct Info {
    int pages = 0;
    QSizeF pageSize;  // points, of the first page
    QString title;    // the document's Title, empty when it has none
};
inline Info info(const QByteArray& pdf) {
    const QString out = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {QStringLiteral("-")}, pdf));
    Info i;
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    if (pages.hasMatch()) i.pages = pages.captured(1).toInt();
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(out);
    if (size.hasMatch()) i.pageSize = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    const auto title = QRegularExpression(QStringLiteral("(?m)^Title:\\s+(.*)$")).match(out);
    if (title.hasMatch()) i.title = title.captured(1).trimmed();
    return i;
}

// The document's fonts: each name without its subset tag ("LiberationSans-Bold") and whether it
// is embedded.
struct Font {
    QString name;
    bool embedded = false;
};
inline QList<Font> fonts(const QByteArray& pdf) {
    const QStringList lines = QString::fromUtf8(run(QStringLiteral("pdffonts"), {QStringLiteral("-")}, pdf)).split(QLatin1Char('\n'));
    static const QRegularExpression re(QStringLiteral("^(?:[A-Z]{6}\\+)?(\\S+)\\s.*\\s(yes|no)\\s+(?:yes|no)\\s+(?:yes|no)\\s+\\d+\\s+\\d+\\s*$"));
    QList<Font> out;
    for (const QString& line : lines.mid(2)) {
        const auto m = re.match(line);
        if (m.hasMatch()) out.push_back({m.captured(1), m.captured(2) == QStringLiteral("yes")});
    }
    return out;
}

// Renders every page to PNG files named prefix-N.png; the paths written.
inline QStringList toPng(const QByteArray& pdf, const QString& prefix, int dpi = 80) {
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                     QStringLiteral("-"), prefix},
        pdf);
    QStringList out;
    const QFileInfo base(prefix);
    for (const QString& f : QDir(base.absolutePath()).entryList({base.fileName() + QStringLiteral("-*.png")}, QDir::Files, QDir::Name))
        out << QDir(base.absolutePath()).filePath(f);
    return out;
}

// Every word with its box in points (top-left origin) and its page (1-based).
struct Word {
    QString text;
    QRectF box;
    int page = 0;
};
inline QList<Word> words(const QByteArray& pdf) {
    const QString html = QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-"), QStringLiteral("-")}, pdf));
    static const QRegularExpression re(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> out;
    int page = 0;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        QString t = m.captured(5);
        t.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        out.push_back({t, QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()), QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())), page});
    }
    return out;
}
// The first word with this text; an empty box when there is none.
inline Word word(const QList<Word>& all, const QString& text) {
    for (const Word& w : all)
        if (w.text == text) return w;
    return {};
}

// Collapses runs of blanks, so rows can be matched whatever the column spacing.
inline QString squeeze(const QString& s) {
    QString out = s;
    out.replace(QRegularExpression(QStringLiteral("[ \\t\\x{00A0}\\x{202F}]+")), QStringLiteral(" "));
    return out;
}

}  // namespace poppler
