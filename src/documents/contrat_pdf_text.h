#pragma once

#include "pdf/pdf_layout.h"

#include <QString>

#include <variant>
#include <vector>

// The legal text of the A4 contracts: articles of a bold title and a paragraph in which chosen
// pieces are bold. A paragraph's pieces are texts or bold pieces only; the type holds every
// other kind out.
namespace ContratPdfText {

// A piece printed in bold; made by b().
struct Bold {
    QString text;
};
using Piece = std::variant<QString, Bold>;
using Parts = std::vector<Piece>;

inline constexpr double kDefaultLineSpacing = 1.3;
inline constexpr double kArticleTitleSize = 9.5;
inline constexpr double kArticleBodySize = 9;

Bold b(QString text);
// The page theme's regular and bold faces at size.
pdf::TextStyle body(double size);
pdf::TextStyle bold(double size);

// One run per piece, in order: a bold piece in bold(size), a text in body(size).
std::vector<pdf::TextRun> toSpans(const Parts& parts, double size);
// The pieces on shared lines, lineSpacing times size apart.
pdf::BlockPtr rich(const Parts& parts, double size, double lineSpacing = kDefaultLineSpacing);
// The title in bold 9.5 points, 3 points, rich(parts, 9) and 10 points below.
pdf::BlockPtr article(const QString& title, const Parts& parts);
pdf::BlockPtr articlePlain(const QString& title, const QString& text);

}  // namespace ContratPdfText
