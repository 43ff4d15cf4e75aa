#pragma once

#include "pdf/pdf_layout.h"

#include <QString>

namespace pdf {

// The faces documents are drawn in, shipped as resources (Liberation Sans, Serif and Mono, the
// metric twins of Helvetica, Times-Roman and Courier, and Noto Sans). Registered with the font database on first
// use, once per process; needs a QGuiApplication.
struct FontFamilies {
    QString sans;
    QString serif;
    QString noto;
    QString mono;
};
const FontFamilies& fontFamilies();
QString familyOf(Face face, bool bold);

// The theme of documents that need a full Unicode font: Noto Sans Regular, Bold and Italic at 12 pt,
// black. Each font slot is filled once, at the first successful load; a font missing from the
// resources throws dorvik::Error "internal" and the next call tries again.
struct FontTheme {
    TextStyle base;
    TextStyle bold;
    double headingSize = 18;
    double smallSize = 9;
};
namespace PdfFontTheme {
FontTheme load();
// A page format with the given margins on all four sides.
PageFormat pageTheme(double margin, PageFormat format);
}  // namespace PdfFontTheme

}  // namespace pdf
