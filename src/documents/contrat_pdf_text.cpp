/*
 * Turns contract paragraphs, given as lists of plain and bold pieces, into layout blocks. article
 * stacks a title over the paragraph made by rich, which gets its runs from toSpans. bold derives
 * from body, so a change of face in body reaches both.
 */
#include "documents/contrat_pdf_text.h"

namespace ContratPdfText {

Bold b(QString text) { return Bold{std::move(text)}; }

pdf::TextStyle body(double size) { return pdf::TextStyle{}.withFace(pdf::Face::Noto).withSize(size); }
pdf::TextStyle bold(double size) { return body(size).withBold(); }

std::vector<pdf::TextRun> toSpans(const Parts& parts, double size) {
    std::vector<pdf::TextRun> runs;
    runs.reserve(parts.size());
    for (const Piece& piece : parts) {
        // Whatever is not Bold is read as QString; a third alternative in Piece would need its own
        // branch, or std::get would throw.
        if (const Bold* strong = std::get_if<Bold>(&piece)) runs.push_back({strong->text, bold(size)});
        else runs.push_back({std::get<QString>(piece), body(size)});
    }
    return runs;
}

pdf::BlockPtr rich(const Parts& parts, double size, double lineSpacing) {
    return pdf::richText(toSpans(parts, size), body(size), lineSpacing);
}

pdf::BlockPtr article(const QString& title, const Parts& parts) {
    return pdf::column({pdf::text(title, bold(kArticleTitleSize)), pdf::space(3), rich(parts, kArticleBodySize, kDefaultLineSpacing),
                        pdf::space(10)});
}

pdf::BlockPtr articlePlain(const QString& title, const QString& text) { return article(title, Parts{text}); }

}  // namespace ContratPdfText
