// The kept heights must be QLabel's own answers for the label's text and font as they are now.
#include "checkout/ui/wrapping_label.h"

#include "ui/theme.h"

#include "ui_theme_once.h"

#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// Two labels get the same change at each step, one of them a plain QLabel as the reference.
// Changes pile up and are never undone all at once, so a height kept from an earlier step would
// show as a difference.
TEST(WrappingLabel, AnswersAsAQLabelThroughChangesOfTextFontMarginsIndentStyleFormatPictureAndWrapping) {
    testui::installTheme();
    WrappingLabel kept(QStringLiteral("Remise : -1 000 FG"));
    QLabel plain(kept.text());
    plain.setWordWrap(true);
    // 90 and 40 come back at the end, after other widths have been asked for in between.
    const int widths[] = {40, 90, 124, 153, 276, 725, 90, 40};
    auto same = [&](const char* step) {
        for (int w : widths)
            for (int twice = 0; twice < 2; ++twice) EXPECT_EQ(kept.heightForWidth(w), plain.heightForWidth(w)) << step << " at " << w;
    };
    same("first text");
    for (const QString& t : {QStringLiteral("Commande en gros · Économie : 142 200 FG"), QStringLiteral("Remise : -2 000 FG"),
                             QString()}) {
        kept.setText(t);
        plain.setText(t);
        same(qPrintable(t));
    }
    kept.setText(QStringLiteral("Commande en gros · Économie : 142 200 FG"));
    plain.setText(kept.text());
    kept.setFont(Theme::font(22, 800));
    plain.setFont(kept.font());
    same("larger font");
    kept.setContentsMargins(10, 0, 10, 0);
    plain.setContentsMargins(10, 0, 10, 0);
    same("margins");
    kept.setIndent(24);
    plain.setIndent(24);
    same("indent");
    kept.setStyleSheet(QStringLiteral("padding: 8px;"));
    plain.setStyleSheet(kept.styleSheet());
    same("style");
    kept.setText(QStringLiteral("<b>Remise</b><br>-2 000 FG"));
    plain.setText(kept.text());
    same("rich text");
    // The text stays the same, but its tags now count as ordinary characters, so the format alone
    // can change the height.
    kept.setTextFormat(Qt::PlainText);
    plain.setTextFormat(Qt::PlainText);
    same("plain format");
    QPixmap picture(30, 30);
    picture.fill(Qt::red);
    kept.setPixmap(picture);
    plain.setPixmap(picture);
    same("picture");
    // Setting text again replaces the picture, before wrapping is switched off.
    kept.setText(QStringLiteral("Commande en gros · Économie : 142 200 FG"));
    plain.setText(kept.text());
    kept.setWordWrap(false);
    plain.setWordWrap(false);
    same("one line");
}

}  // namespace
