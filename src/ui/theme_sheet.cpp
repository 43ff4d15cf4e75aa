// The application style sheet, written once from the tokens. Every rule is keyed by a widget
// class and, for a piece, its "look" (or "tone") property: a rule keyed that way is only tried
// on widgets of its class, so the sheet's length does not slow the polishing of the others.
#include "ui/theme.h"
#include "ui/theme_figure_colours.h"

#include <QHash>
#include <QRegularExpression>

namespace Theme {

namespace {

// A length in a Qt style sheet carries a unit, so the sizes of the table go through here: 12
// becomes "12px". Weights do not, because a font weight is a bare number.
QString px(int v) { return QString::number(v) + QStringLiteral("px"); }

// Writes a colour in a form the style sheet parser reads. It serves both substitute, for the names
// in a sheet, and toneRules, for the colours it formats directly, so the two write a given colour
// alike.
QString colour(const QColor& c) {
    // An opaque colour becomes "#rrggbb", which has no room for an opacity; anything else must
    // take the rgba form below or its transparency would be lost.
    if (c.alpha() == 255) return c.name(QColor::HexRgb);
    // The opacity is written as a fraction with two decimals: white at 12 % gives
    // "rgba(255,255,255,0.12)". QString::number ignores the user's locale, so the decimal mark
    // stays a dot; a comma would be read as one more argument. Opacities under half a percent
    // round to 0.00 and vanish.
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(QString::number(c.alphaF(), 'f', 2));
}

// Ties a name written after "@" to a member of Colors. The row holds a pointer to member and not a
// colour, so one constant table serves whichever token set valuesOf is given. A colour added to
// Colors can be named in a sheet once it has a row here; two rows may share a member, as
// "darkText" and "ink" do.
struct Named {
    // Matched with its case and without the "@": "brandDark" is found, "branddark" is not.
    const char* name;
    // Read as t.colors.*n.colour, which picks this member out of the set at hand.
    QColor Colors::* colour;
};
// The names screens write after "@"; the palette names of theme.h.
const Named kColourNames[] = {
    {"brand", &Colors::brand},
    {"brandDark", &Colors::brandDark},
    {"brandHover", &Colors::brandHover},
    {"brandPressed", &Colors::brandPressed},
    {"brandDisabled", &Colors::brandDisabled},
    {"darkText", &Colors::darkText},
    {"ink", &Colors::darkText},
    {"slate", &Colors::slate},
    {"slateDark", &Colors::slateDark},
    {"mutedText", &Colors::mutedText},
    {"disabledText", &Colors::disabledText},
    {"border", &Colors::border},
    {"divider", &Colors::divider},
    {"surface", &Colors::surface},
    {"surfaceHover", &Colors::surfaceHover},
    {"disabledField", &Colors::disabledField},
    {"paleField", &Colors::paleField},
    {"pressedField", &Colors::pressedField},
    {"pageBackground", &Colors::pageBackground},
    {"stackBackdrop", &Colors::stackBackdrop},
    {"onBrand", &Colors::onBrand},
    {"errorRed", &Colors::errorRed},
    {"errorPressed", &Colors::errorPressed},
    {"successGreen", &Colors::successGreen},
    {"softRed", &Colors::softRed},
    {"orange", &Colors::orange},
    {"deepOrange", &Colors::deepOrange},
    {"warningText", &Colors::warningText},
    {"grey", &Colors::grey},
    {"greyLight", &Colors::greyLight},
    {"closeGrey", &Colors::closeGrey},
    {"nearBlack", &Colors::nearBlack},
    {"tableRule", &Colors::tableRule},
    {"tableMoney", &Colors::tableMoney},
    {"chipFill", &Colors::chipFill},
    {"shade", &Colors::shade},
    {"info", &Colors::info},
    {"successText", &Colors::successText},
    {"chipText", &Colors::chipText},
    {"softChipFill", &Colors::softChipFill},
    {"black", &Colors::black},
    {"charcoal", &Colors::charcoal},
    {"mist", &Colors::mist},
    {"amber", &Colors::amber},
};

// What the names of a sheet stand for in one token set, split by kind because only a colour can
// take a share such as "/12". substitute looks in colours first, so a name present in both would
// be read as a colour. The dotted prefixes of the text names ("r.", "sp.", "t.", "c.", "w.") keep
// the two apart, and "font" is no colour's name.
struct Values {
    // Ready to paste, with the unit already on where one is needed: "12px" or "700".
    QHash<QString, QString> text;     // sizes, weights, the font family
    // Kept as QColor and not as text, since the opacity is worked out when a name is met:
    // "@brand/8" and "@brand/12" come from the one entry.
    QHash<QString, QColor> colours;
};

// Builds the whole table for one set. An insert replaces an earlier one of the same key without
// notice, so a new name must differ from those already there. The result holds copies and does not
// refer back to t, which may go away afterwards. Filling it takes a long run of inserts, which is
// why activeValues keeps the table of the active set instead of calling this for each sheet.
Values valuesOf(const Tokens& t) {
    Values v;
    // For the row {"ink", &Colors::darkText} this stores the set's darkText under "ink"; the row
    // "darkText" stores the same colour a second time.
    for (const Named& n : kColourNames) v.colours.insert(QString::fromLatin1(n.name), t.colors.*n.colour);
    // These colours live beside Colors, so the member table cannot reach them and they are entered
    // by hand. Three get a name; goodRate, lowRate, urgent and notice get none, so "@urgent" in a
    // sheet would stay as written.
    const FigureColours& figure = figureColours(t);
    v.colours.insert(QStringLiteral("chartBar"), figure.chartBar);
    v.colours.insert(QStringLiteral("darkPanel"), figure.darkPanel);
    v.colours.insert(QStringLiteral("outline"), figure.outline);
    // Captures v by reference, so it fills the table being built. It puts "px" on whatever it is
    // given, which is why the weights and the font family are inserted without it.
    const auto add = [&v](const char* name, int pixels) { v.text.insert(QString::fromLatin1(name), px(pixels)); };
    const Radii& r = t.radii;
    // The prefix is part of the name and keeps the scales apart: "r.small" is a radius, "t.small"
    // a type size and "sp.s" a gap. The members are listed by hand, so a new radius has no name in
    // a sheet until it is added here.
    add("r.grip", r.grip), add("r.hairline", r.hairline), add("r.tiny", r.tiny), add("r.item", r.item);
    add("r.small", r.small), add("r.control", r.control), add("r.large", r.large), add("r.card", r.card);
    add("r.round", r.round), add("r.sheet", r.sheet), add("r.snug", r.snug), add("r.chip", r.chip), add("r.disc", r.disc);
    // The radius that rounds a control fully is half its height, derived here so that it follows
    // when the height changes: 48 gives "24px". add takes an int, so a half is dropped and 45
    // would give "22px".
    add("r.circle", t.controls.button / 2);  // a round button as tall as a plain one
    // The "roundIcon" and "ghostCircle" tool buttons take this radius, so a change of the compact
    // height rounds them anew without touching the sheet.
    add("r.compactCircle", t.controls.compactButton / 2);
    add("r.countBadge", t.controls.countBadge / 2), add("r.dot", t.controls.dot / 2);
    const Spacing& s = t.spacing;
    // Gaps serve as line widths too: "sp.hair" draws the thin edges of the sheet and "sp.xxs" the
    // heavier ones, so changing either moves paddings and borders together.
    add("sp.hair", s.hair), add("sp.xxs", s.xxs), add("sp.xs", s.xs), add("sp.s", s.s), add("sp.m", s.m);
    add("sp.base", s.base), add("sp.l", s.l), add("sp.xl", s.xl), add("sp.xxl", s.xxl), add("sp.x3", s.x3);
    add("sp.x4", s.x4), add("sp.x5", s.x5), add("sp.x6", s.x6);
    const TypeScale& y = t.type;
    // Type sizes are in pixels like the rest. Theme::font sets a pixel size as well, so a label
    // sized by its look and one sized by setText at the same step match.
    add("t.micro", y.micro), add("t.caption", y.caption), add("t.small", y.small), add("t.body", y.body);
    add("t.control", y.control), add("t.large", y.large), add("t.lead", y.lead), add("t.title", y.title);
    add("t.appBar", y.appBar), add("t.keypad", y.keypad), add("t.headline", y.headline), add("t.display", y.display);
    add("t.tiny", y.tiny), add("t.tinyCaption", y.tinyCaption), add("t.heading", y.heading), add("t.big", y.big), add("t.banner", y.banner);
    add("t.poster", y.poster), add("t.total", y.total);
    const Controls& c = t.controls;
    // Heights and paddings of controls. In a Qt style sheet min-height covers the content alone,
    // so the full height is this value plus padding and border: a button of 40 with no vertical
    // padding and a border of 1 on each side stands 42 high.
    add("c.button", c.button), add("c.tallButton", c.tallButton), add("c.picker", c.picker), add("c.textButton", c.textButton), add("c.fab", c.fab), add("c.field", c.field);
    add("c.listItem", c.listItem), add("c.navBar", c.navBar), add("c.spin", c.spin), add("c.scrollBar", c.scrollBar);
    add("c.scrollHandle", c.scrollHandle), add("c.comboArrowBox", c.comboArrowBox), add("c.arrow", c.arrow);
    // The module field's resting padding, from which the focus padding further down takes one
    // hair. The sheet draws the resting border at sp.hair and the focus ring at sp.xxs, so the
    // sums agree only while sp.xxs is twice sp.hair: a padding of 10 with a border of 1 makes 11,
    // and so does 9 with 2. With other widths the text would shift when the field gains focus.
    add("c.fieldPadY", c.fieldPadY), add("c.moduleFieldPadY", c.moduleFieldPadY), add("c.moduleFieldPadX", c.moduleFieldPadX);
    add("c.chip", c.chip), add("c.compactButton", c.compactButton), add("c.smallButton", c.smallButton);
    add("c.pillPadY", c.pillPadY), add("c.badgePadX", c.badgePadX), add("c.statusPadY", c.statusPadY), add("c.countPadX", c.countPadX), add("c.iconMargin", c.iconMargin);
    add("c.thumbMin", c.thumbMin), add("c.tagPadX", c.tagPadX), add("c.tile", c.tile), add("c.authPadY", c.authPadY);
    // A focused module field's ring is a pixel wider on each side: its padding gives that pixel back.
    add("c.moduleFieldFocusPadY", c.moduleFieldPadY - s.hair), add("c.moduleFieldFocusPadX", c.moduleFieldPadX - s.hair);
    // A weight has no unit, so these bypass add: "@w.bold" becomes "700". The numbers are fixed
    // here and not read from the tokens, so a token set cannot change what a weight name means.
    const std::pair<const char*, int> weights[] = {{"w.regular", 400}, {"w.medium", 500}, {"w.semibold", 600},
                                                   {"w.bold", 700},    {"w.heavy", 800},  {"w.black", 900}};
    for (const auto& [name, w] : weights) v.text.insert(QString::fromLatin1(name), QString::number(w));
    // family() loads the fonts if that has not happened yet, so a table built before install still
    // gets a family. The sheet writes "@font" inside quotes because a family name may contain
    // spaces.
    v.text.insert(QStringLiteral("font"), family());
    return v;
}

// Copies the sheet from left to right and swaps each known name for its value in a single pass.
// The stretches between matches are appended unchanged, and a value once inserted is not searched
// again, so an "@" inside a value could not set off a second replacement. In "padding:@sp.m;" the
// match spans 8 to 13: the first eight characters are copied, then the size, then ";" as the tail.
QString substitute(const QString& in, const Values& v) {
    // A name runs as far as letters, digits and dots go (so "@brandDark" is one name), and an
    // optional "/NN" asks for the colour at NN %.
    static const QRegularExpression name(QStringLiteral(R"(@([A-Za-z][A-Za-z0-9_]*(?:\.[A-Za-z0-9_]+)?)(/\d{1,3})?)"));
    QString out;
    // A guess of a quarter more than the input, to spare repeated growth; too low a guess costs
    // another allocation and nothing else.
    out.reserve(in.size() + in.size() / 4);
    // Marks how far the input has been dealt with: the text before it is already in out, the text
    // from it on is still to be copied.
    qsizetype from = 0;
    // Matches come in order and do not overlap, which is what lets from move forward only. The
    // pattern takes at most one dotted part, so "@r.card.x" is the name "r.card" followed by ".x",
    // and a full stop with nothing of a name after it stays outside the match.
    for (auto it = name.globalMatch(in); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString key = m.captured(1);
        QString value;
        // Colours are tried first, because they alone accept a share. constFind tells whether the
        // name exists and gives its entry in one lookup.
        if (const auto c = v.colours.constFind(key); c != v.colours.constEnd()) {
            QColor col = *c;
            // For "@brand/12" the second capture is "/12"; dropping the slash leaves 12, and 12 /
            // 100.0 is 0.12. An integer division would give 0 for a share below 100. alpha()
            // multiplies the result with the colour's own opacity and clamps the share, so "/250"
            // counts as 100 %.
            if (m.hasCaptured(2)) col = alpha(col, m.captured(2).mid(1).toInt() / 100.0);
            value = colour(col);
        } else if (const auto t = v.text.constFind(key); t != v.text.constEnd() && !m.hasCaptured(2)) {
            // Sizes, weights and the font family take no share: with one, as in "@r.card/2", the
            // test above fails and the text is left alone.
            value = *t;
        } else {
            // from stays where it was, so the unknown name is copied later together with the text
            // around it. In "color:@foo;background:@brand;" nothing is appended at "@foo"; the
            // match at "@brand" then copies "color:@foo;background:" in one piece. Moving from at
            // this point would drop the name from the sheet.
            continue;  // unknown: left as written
        }
        // The view avoids a temporary string for each match. The text goes in before the value,
        // and from moves last because this line still needs its old place. Both positions count in
        // the input, not in out, whose length differs once a value has gone in.
        out += QStringView(in).mid(from, m.capturedStart() - from);
        out += value;
        from = m.capturedEnd();
    }
    // What follows the last replaced name; when nothing was replaced, from is still 0 and this is
    // the whole input.
    out += QStringView(in).mid(from);
    return out;
}

// The tones' property values and colours, in the order of the Tone enum.
struct ToneName {
    // What toneName searches for and what tints decides on. Rows are found by this value and not
    // by position, so no lookup uses the enum's number as an index.
    Tone tone;
    // Written into the "tone" property by setTone, by way of toneName, and into the selectors by
    // toneRules. Both take it from here, so renaming a tone in this table changes the property and
    // its rules together.
    const char* name;
    // The member to read from a set: toneRules reads it from the set it is given, toneOf from the
    // active one.
    QColor Colors::* colour;
};
// One row for each tone except Tone::none, which has no rule and no name. The order matters to
// toneOf: when a set gives two tones the same colour, the earlier row is the answer. A tone added
// to the enum without a row here would get an empty property value and no rule.
const ToneName kTones[] = {
    {Tone::ink, "ink", &Colors::darkText},
    {Tone::slate, "slate", &Colors::slate},
    {Tone::slateDark, "slateDark", &Colors::slateDark},
    {Tone::muted, "muted", &Colors::mutedText},
    {Tone::brand, "brand", &Colors::brand},
    {Tone::onBrand, "onBrand", &Colors::onBrand},
    {Tone::error, "error", &Colors::errorRed},
    {Tone::success, "success", &Colors::successGreen},
    {Tone::warning, "warning", &Colors::warningText},
    {Tone::orange, "orange", &Colors::orange},
    {Tone::deepOrange, "deepOrange", &Colors::deepOrange},
    {Tone::grey, "grey", &Colors::grey},
    {Tone::softRed, "softRed", &Colors::softRed},
    {Tone::border, "border", &Colors::border},
    {Tone::brandDark, "brandDark", &Colors::brandDark},
    {Tone::info, "info", &Colors::info},
    {Tone::greyLight, "greyLight", &Colors::greyLight},
};

// The tinted pieces: a pill is its tone's text on that tone at 12 %, a badge white on the tone.
// Only the accents tint, so a label is tried against few rules.
bool tints(Tone tone) {
    // Eleven of the seventeen named tones tint. The rest (ink, muted, onBrand, warning, border,
    // greyLight) still colour text, but a look keeps its own ground with them: a "pill" toned
    // "warning" shows warning-coloured text on the pill's default brand tint.
    switch (tone) {
    case Tone::brand: case Tone::error: case Tone::success: case Tone::orange: case Tone::deepOrange: case Tone::softRed:
    case Tone::slate: case Tone::grey: case Tone::slateDark: case Tone::brandDark: case Tone::info: return true;
    // A tone added to the enum lands here, so it gets no tinted grounds or edges until it is
    // listed above.
    default: return false;
    }
}

// Writes the rules that join a tone to a look, which the fixed sheet could hold only by repeating
// them for each tone. Fifteen rules for each of eleven tinting tones make 165, and seventeen text
// rules bring the string to 182. styleSheet appends the result to the fixed sheet, so it is the
// later part wherever two rules weigh the same. The colours are formatted straight from t, which
// leaves no "@" names to substitute.
QString toneRules(const Tokens& t) {
    QString out;
    for (const ToneName& n : kTones) {
        if (!tints(n.tone)) continue;
        // The tone at its full strength. The tints below start again from the QColor, because a
        // share cannot be applied to the finished text.
        const QString c = colour(t.colors.*n.colour);
        // Gives [tone="error"] for the error row. Placed after a look's own selector it makes two
        // conditions, which outweigh the fixed sheet's one-condition rule for that look wherever
        // that rule stands.
        const QString sel = QStringLiteral("[tone=\"%1\"]").arg(QLatin1String(n.name));
        // The pill states both text and ground, replacing the brand pair of the fixed sheet. For
        // the error row the selector reads QLabel[look="pill"][tone="error"], with errorRed as the
        // text and errorRed at 12 % behind it.
        out += QStringLiteral("QLabel[look=\"pill\"]%1 { color: %2; background: %3; }\n").arg(sel, c, colour(alpha(t.colors.*n.colour, 0.12)));
        // Sets the ground alone; the text colour comes from the text rule of the second loop.
        // Without a tinting tone a status pill has padding and corners but no fill from the sheet.
        out += QStringLiteral("QLabel[look=\"statusPill\"]%1 { background: %2; }\n").arg(sel, colour(alpha(t.colors.*n.colour, 0.12)));
        out += QStringLiteral("QLabel[look=\"badge\"]%1 { background: %2; }\n").arg(sel, c);
        // The exact test "=" meets a tile whose look is that word alone. Tiles with added words,
        // such as "iconTile large", get their ground from the "~=" rule further down and their
        // text colour from the second loop.
        out += QStringLiteral("QLabel[look=\"iconTile\"]%1 { color: %2; background: %3; }\n").arg(sel, c, colour(alpha(t.colors.*n.colour, 0.12)));
        // The fixed sheet gives a table button a surface ground, and this replaces it while the
        // pointer is over the button. At rest the tone shows in the text colour only.
        out += QStringLiteral("QPushButton[look=\"tableAction\"]%1:hover { background: %2; }\n").arg(sel, colour(alpha(t.colors.*n.colour, 0.08)));
        // Shortens the same call for the rules below. It captures the row of this turn of the loop
        // by reference, so it must not be kept beyond it.
        const auto share = [&](double s) { return colour(alpha(t.colors.*n.colour, s)); };
        // border-color recolours an edge whose width and style the fixed sheet sets; without that
        // rule no edge would be drawn. At 30 % the edge stays visible against the 12 % ground.
        out += QStringLiteral("QLabel[look=\"outlinedPill\"]%1 { color: %2; background: %3; border-color: %4; }\n").arg(sel, c, share(0.12), share(0.3));
        // Both selectors need the tone part: a comma starts a new selector, and one without it
        // would match icon tiles of any tone, so the last colour written would tint them all. arg
        // fills both "%1" with the same text.
        out += QStringLiteral("QLabel[look=\"smallPill\"]%1, QLabel[look~=\"iconTile\"]%1 { background: %2; }\n").arg(sel, share(0.12));
        // This look and the next two have only their corners in the fixed sheet, so the fill comes
        // from here and an untoned one stays without it: 10 % for the chip, 8 % for the notice, 6
        // % for the row.
        out += QStringLiteral("QLabel[look=\"iconChip\"]%1 { background: %2; }\n").arg(sel, share(0.1));
        out += QStringLiteral("QLabel[look=\"notice\"]%1 { background: %2; }\n").arg(sel, share(0.08));
        // Written for QWidget, which in a Qt style sheet matches subclasses too, so a QFrame can
        // be the row as well.
        out += QStringLiteral("QWidget[look=\"tintRow\"]%1 { background: %2; }\n").arg(sel, share(0.06));
        // The edge alone takes the tone, at 45 %; the card keeps the surface ground and the
        // corners of the fixed sheet.
        out += QStringLiteral("QWidget[look=\"accentCard\"]%1 { border-color: %2; }\n").arg(sel, share(0.45));
        // "framed" has a border without a colour in the fixed sheet, so the tone supplies it;
        // "bordered" and "outlined" have a brand edge that the tone replaces. "~=" looks for one
        // whole word among several: "outlined round" is met, while "outline" is a different word
        // and is not.
        out += QStringLiteral("QPushButton[look~=\"bordered\"]%1, QPushButton[look~=\"outlined\"]%1, QPushButton[look~=\"framed\"]%1 { border-color: %2; }\n").arg(sel, c);
        // The fixed sheet's filled chip already has two conditions and a brand ground; with the
        // tone this rule has three and outweighs it whatever the order. The chip's text stays
        // onBrand, because that two-condition rule also outweighs the one-condition text rule
        // below.
        out += QStringLiteral("QPushButton[look~=\"chip\"][look~=\"filled\"]%1 { background: %2; border-color: %2; }\n").arg(sel, c);
        // A solid button is white on its tone; a code tag is its tone on that tone at 8 %.
        out += QStringLiteral("QPushButton[look~=\"solid\"]%1 { background: %2; color: %3; border: none; }\n").arg(sel, c, colour(t.colors.onBrand));
        out += QStringLiteral("QLabel[look=\"codeTag\"]%1 { background: %2; }\n").arg(sel, share(0.08));
    }
    // Text tones come last: of two rules alike, the later wins, so a tone recolours any look.
    for (const ToneName& n : kTones) {
        // Runs over the full table, the tones that do not tint included, so that each of them can
        // at least colour text.
        const QString sel = QStringLiteral("[tone=\"%1\"]").arg(QLatin1String(n.name));
        // QAbstractButton covers push buttons, tool buttons and check boxes in one selector. The
        // rule has one condition, the same weight as QLabel[look="title"], and wins by standing
        // later. A rule with two conditions keeps its colour: on a "solid" button the onBrand text
        // set along with the tone outweighs this one, or the text would vanish into a ground of
        // its own colour.
        out += QStringLiteral("QLabel%1, QAbstractButton%1 { color: %2; }\n").arg(sel, colour(t.colors.*n.colour));
    }
    return out;
}

const char* const kSheet = R"(
QLineEdit, QPlainTextEdit, QComboBox, QPushButton, QListWidget, QCalendarWidget, QMenu, QToolTip { font-family: "@font"; }
QWidget#page, QWidget[look="page"] { background: @pageBackground; }
QWidget[look="sheetBody"] { background: @paleField; }
QToolTip { background: @darkText; color: @onBrand; border: none; padding: @sp.s @sp.base; border-radius: @r.small; }

QPushButton { min-height: @c.button; border-radius: @r.control; padding: 0 @sp.x3; font-weight: @w.bold; font-size: @t.control;
  background: @surface; border: @sp.hair solid @border; color: @darkText; }
QPushButton:hover { background: @surfaceHover; }
QPushButton:pressed { background: @pressedField; }
QPushButton:disabled { color: @disabledText; }
QPushButton[look~="primary"] { background: @brand; color: @onBrand; border: none; }
QPushButton[look~="primary"]:hover { background: @brandHover; }
QPushButton[look~="primary"]:pressed { background: @brandPressed; }
QPushButton[look~="primary"]:disabled { background: @brandDisabled; color: @onBrand; }
QPushButton[look~="primary"][look~="plainGreen"] { background: @successGreen; }
QPushButton[look~="danger"] { background: @errorRed; color: @onBrand; border: none; }
QPushButton[look~="danger"]:pressed { background: @errorPressed; }
QPushButton[look~="dark"] { background: @nearBlack; color: @onBrand; border: none; }
QPushButton[look~="neutral"] { background: @slateDark; color: @onBrand; border: none; }
QPushButton[look~="slate"] { background: @slate; color: @onBrand; border: none; }
QPushButton[look~="round"] { border-radius: @r.large; }
QPushButton[look~="round"]:disabled { background: @greyLight; }
QPushButton[look~="secondary"] { background: @surface; color: @brand; border: @sp.xxs solid @brand; border-radius: @r.large;
  font-size: @t.body; font-weight: @w.heavy; }
QPushButton[look~="secondary"]:disabled { color: @greyLight; border-color: @greyLight; }
/* As tall as the primary button beside it: the plain button's height, its border and a hair. */
QPushButton[look~="outline"] { color: @brand; font-size: @t.body; padding: @sp.hair @sp.xl; }
QPushButton[look~="outline"]:hover, QPushButton[look~="key"]:hover, QPushButton[look~="secondary"]:hover { background: @surface; }
QPushButton[look~="outline"]:disabled { color: @disabledText; }
QPushButton[look~="quiet"] { color: @slate; border: none; padding: @sp.m @sp.xl; font-weight: @w.semibold; }
QPushButton[look~="link"] { color: @brand; border: none; background: transparent; padding: @sp.xxs @sp.s; }
QPushButton[look~="text"] { background: transparent; border: none; min-height: @c.textButton; padding: 0 @sp.xl; }
QPushButton[look~="text"]:pressed { background: @brand/10; }
QPushButton[look~="stepper"] { font-size: @t.headline; }
QPushButton[look~="fab"] { background: @brand; color: @onBrand; border: none; border-radius: @r.round; min-height: @c.fab; padding: 0 @sp.x5 0 @sp.x3; font-size: @t.control; }
QPushButton[look~="fab"]:pressed { background: @brandPressed; }
QPushButton[look~="fab"][look~="infoFill"] { background: @info; }
QPushButton[look~="sheetRow"] { background: transparent; border: none; border-top: @sp.hair solid @border;
  font-size: @t.lead; font-weight: @w.medium; padding: 0 @sp.xxl; }
QPushButton[look~="sheetRow"]:pressed { background: @paleField; }
QPushButton[look~="strong"] { font-weight: @w.bold; }
QPushButton[look~="key"] { border-radius: @r.card; font-size: @t.keypad; }
QPushButton[look~="padded"] { padding: @sp.m @sp.x3; }
QPushButton[look~="sheetCancel"] { border-radius: @r.card; min-height: @c.tallButton; padding: 0 @sp.l; }
QPushButton[look~="sheetCancel"]:disabled { color: @darkText/40; }
QPushButton[look~="sheetConfirm"] { border-radius: @r.card; min-height: @c.tallButton; font-size: @t.body; }
QPushButton[look~="compact"] { border-radius: @r.control; min-height: @c.button; }
PrimaryButton { min-height: @c.tallButton; }
PrimaryButton[loading="true"]:disabled { background: @brand; }
QPushButton[look="countryPicker"] { background: @surface; border: none; border-radius: @r.control; min-height: @c.picker;
  padding: 0 @sp.l 0 @sp.s; color: @darkText; text-align: left; }
QPushButton[look="countryPicker"]:pressed { background: @pressedField; }
QToolButton[look="icon"] { background: transparent; border: none; border-radius: @r.small; }
QToolButton[look="icon"]:pressed { background: @slate/15; }
QToolButton[look="barIcon"] { border: none; border-radius: @r.circle; background: transparent; }
QToolButton[look="barIcon"]:pressed { background: @onBrand/16; }
QToolButton[look="outlinedIcon"] { background: @surface; border: @sp.hair solid @border; border-radius: @r.small; }
QToolButton[look="menuIcon"] { margin: @c.iconMargin; color: @onBrand; border: none; }

QLineEdit, QPlainTextEdit, QComboBox, QDateEdit, QSpinBox {
  background: @surface; border: @sp.hair solid transparent; border-radius: @r.control; padding: @c.fieldPadY @sp.base; min-height: @c.field;
  selection-background-color: @brand/25; selection-color: @darkText; font-size: @t.control; }
QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus, QDateEdit:focus { border: @sp.hair solid @brand/55; }
QLineEdit:disabled, QComboBox:disabled { color: @mutedText; background: @disabledField; }
ModalOverlay QLineEdit, ModalOverlay QPlainTextEdit, ModalOverlay QComboBox, ModalOverlay QDateEdit, ModalOverlay QSpinBox {
  border-color: @border; }
QLineEdit[look="module"], QComboBox[look="module"], QPlainTextEdit[look="module"] { background: @paleField; border: @sp.hair solid @border; padding: @c.moduleFieldPadY @c.moduleFieldPadX; }
QLineEdit[look="module"]:focus, QComboBox[look="module"]:focus, QPlainTextEdit[look="module"]:focus { border: @sp.xxs solid @brand; padding: @c.moduleFieldFocusPadY @c.moduleFieldFocusPadX; }
QLineEdit[look="boxed"] { background: @surface; border: @sp.hair solid @border; border-radius: @r.large; padding: @sp.base @sp.l; color: @darkText; }
QLineEdit[look="boxed"]:read-only { background: @paleField; color: @slate; }
QLineEdit[invalid="true"], QComboBox[invalid="true"], QPlainTextEdit[invalid="true"], QLineEdit[invalid="true"]:focus,
QComboBox[invalid="true"]:focus, QPlainTextEdit[invalid="true"]:focus { border: @sp.hair solid @errorRed; }
QSpinBox[look="time"] { background: @paleField; border: @sp.hair solid @border; border-radius: @r.large; color: @darkText; padding: @sp.xs @sp.m; }
QComboBox { combobox-popup: 0; }
QComboBox::drop-down { border: none; width: @c.comboArrowBox; }
QComboBox::down-arrow { image: url(:/ui/assets/chevron_down.svg); width: @c.arrow; height: @c.arrow; }
QComboBox QAbstractItemView { background: @surface; border: @sp.hair solid @border; border-radius: @r.control; padding: @sp.s;
  selection-background-color: @brand/12; selection-color: @brand; outline: none; }
QComboBox QAbstractItemView::item { min-height: @c.listItem; padding: 0 @sp.base; }
QAbstractItemView#completerPopup { background: @surface; border: @sp.hair solid @border; border-radius: @r.control; padding: @sp.xs;
  selection-background-color: @brand/12; selection-color: @darkText; outline: none; font-size: @t.control; }
QAbstractItemView#completerPopup::item { min-height: @c.button; padding: 0 @sp.l; }
QCheckBox[look="large"]::indicator { width: @sp.x4; height: @sp.x4; }
QProgressBar[look="meter"] { background: @paleField; border: none; border-radius: @r.tiny; }
QProgressBar[look="meter"]::chunk { background: @brand; border-radius: @r.tiny; }

QLabel[look="fieldLabel"] { color: @slate; font-size: @t.caption; font-weight: @w.bold; padding-left: @sp.xs; }
QLabel[look="fieldError"] { color: @errorRed; font-size: @t.caption; font-weight: @w.semibold; padding-left: @sp.xs; }
QLabel[look="fieldValue"] { color: @darkText; font-size: @t.body; font-weight: @w.bold; }
QLabel[look="fieldPlaceholder"] { color: @slate; font-size: @t.body; font-weight: @w.medium; }
QLabel[look="title"] { color: @darkText; font-size: @t.title; font-weight: @w.heavy; }
QLabel[look="headline"] { color: @darkText; font-size: @t.headline; font-weight: @w.heavy; }
QLabel[look="appBarTitle"] { color: @onBrand; font-size: @t.appBar; font-weight: @w.bold; }
QLabel[look="appBarTitleSmall"] { color: @onBrand; font-size: @t.large; font-weight: @w.semibold; }
QLabel[look="appBarTitleMedium"] { color: @onBrand; font-size: @t.big; font-weight: @w.semibold; }
QLabel[look="subtitle"] { color: @slate; font-size: @t.small; }
QLabel[look="caption"] { color: @slate; font-size: @t.caption; font-weight: @w.bold; }
QLabel[look="note"] { color: @slate; font-size: @t.caption; }
QLabel[look="muted"] { color: @slate; font-size: @t.control; }
QLabel[look="value"] { color: @darkText; font-size: @t.control; font-weight: @w.bold; }
QLabel[look="amount"] { color: @darkText; font-size: @t.control; font-weight: @w.heavy; }
QLabel[look="error"] { color: @errorRed; font-size: @t.control; font-weight: @w.semibold; }
QLabel[look="stripTitle"] { color: @brand; font-size: @t.small; font-weight: @w.heavy; }
QLabel[look="iconTile"] { border-radius: @r.large; color: @brand; background: @brand/12; }
QLabel[look="sectionTitle"] { color: @slate; padding-bottom: @sp.base; }
QLabel[look="display"] { background: @paleField; border-radius: @r.card; color: @darkText; font-size: @t.display; font-weight: @w.heavy; padding: @sp.xl; }
QLabel[look="pill"] { border-radius: @r.control; padding: @c.pillPadY @sp.base; font-size: @t.caption; font-weight: @w.bold; color: @brand; background: @brand/12; }
QLabel[look="badge"] { border-radius: @r.control; padding: @sp.xxs @c.badgePadX; font-size: @t.caption; font-weight: @w.heavy; color: @onBrand; background: @brand; }

QLabel[look="statusPill"] { border-radius: @r.control; padding: @c.statusPadY @sp.base; }
QPushButton[look="tableAction"] { background: @surface; border: @sp.hair solid @border; border-radius: @r.small; min-height: 0; padding: 0; }
QWidget[look="tableHeader"] { background: @surfaceHover; border-bottom: @sp.hair solid @tableRule; }
QWidget[look="tableCard"] { background: @surface; border: @sp.hair solid @tableRule; border-radius: @r.large; }
QWidget[look="countPill"] { color: @brand; background: @brand/10; border: @sp.hair solid @brand/30; border-radius: @r.control; padding: @sp.hair @c.countPadX; }
QWidget[look="card"] { background: @surface; border: @sp.hair solid @border; border-radius: @r.large; }
QWidget[look="panel"] { background: @surface; border: @sp.hair solid @border; border-radius: @r.card; }
QWidget[look="filterCard"] { background: @surface; border: @sp.hair solid @border; border-radius: @r.round; }
QWidget[look="dialogCard"] { background: @surface; border-radius: @r.card; }
QWidget[look="heroCard"] { background: @surface; border-radius: @r.sheet; }
QWidget[look="dashboardPanel"] { background: @surface; border-radius: @r.control; }
QWidget[look="dashboardSalesBox"] { background: @darkPanel; border-radius: @r.control; }
QWidget[look="dashboardFigureBox"] { background: @surface; border: @sp.hair solid @outline; border-radius: @r.control; }
QPushButton[look~="onDarkLink"] { color: @onBrand; border: none; background: transparent; padding: 0; font-size: @t.large; text-align: left; }
QWidget[look="surface"] { background: @surface; }
QWidget[look="brandWell"] { background: @brand/8; border-radius: @r.large; }
QWidget[look="well"] { background: @paleField; border-radius: @r.large; }
QWidget[look="tile"] { background: @paleField; border-radius: @r.control; }
QWidget[look="headerBar"] { background: @surface; border-bottom: @sp.hair solid @border; }
QWidget[look="footerBar"] { background: @surface; border-top: @sp.hair solid @border; }
QWidget[look="appBar"] { background: @brand; }
QWidget[look="divider"] { background: @border; }
QWidget[look="handle"] { background: @border; border-radius: @r.grip; }
QWidget[look="paleBody"] { background: @paleField; }
QScrollArea[look="paleBody"] { background: @paleField; border: none; }
QScrollArea[look="clear"], QListView[look="clear"] { background: transparent; }
QListWidget[look="countryList"] { border: none; background: @surface; font-size: @t.control; outline: none; }
QListWidget[look="countryList"]::item { min-height: @c.navBar; padding: 0 @sp.m; border-bottom: @sp.hair solid @divider; }
QListWidget[look="countryList"]::item:selected { background: @brand/10; color: @brand; }
QMenu[look="overflow"] { background: @surface; border-radius: @r.large; padding: @sp.xs; }
QMenu[look="overflow"]::item { min-height: @c.navBar; padding: 0 @sp.xxl 0 @sp.base; color: @slate; font-size: @t.body; font-weight: @w.medium; }
QMenu[look="overflow"]::item:selected { background: @paleField; }

QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: @c.scrollBar; margin: @sp.xs @sp.xxs; }
QScrollBar::handle:vertical { background: @slate/35; border-radius: @r.hairline; min-height: @c.scrollHandle; }
QScrollBar:horizontal { background: transparent; height: @c.scrollBar; margin: @sp.xxs @sp.xs; }
QScrollBar::handle:horizontal { background: @slate/35; border-radius: @r.hairline; min-width: @c.scrollHandle; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

QCalendarWidget QWidget#qt_calendar_navigationbar { background: @brand; min-height: @c.navBar; }
QCalendarWidget QToolButton { color: @onBrand; font-weight: @w.bold; font-size: @t.control; background: transparent; border: none; padding: @sp.s @sp.base; }
QCalendarWidget QToolButton::menu-indicator { image: none; }
/* The app bar's overflow button is its three dots alone. */
QToolButton#overflowMenu::menu-indicator { image: none; width: 0; }
QCalendarWidget QAbstractItemView { selection-background-color: @brand; selection-color: @onBrand; font-size: @t.body; outline: none; }
QCalendarWidget QSpinBox { background: @surface; color: @darkText; min-height: @c.spin; padding: @sp.xxs @sp.s; }

QDialog { background: @surface; }
QMenu { background: @surface; border: @sp.hair solid @border; border-radius: @r.control; padding: @sp.s; }
QMenu::item { padding: @sp.base @sp.x3; border-radius: @r.item; }
QMenu::item:selected { background: @brand/12; color: @brand; }

QPushButton[look~="bare"] { background: transparent; border: none; }
QPushButton[look~="barText"] { color: @onBrand; background: transparent; border: none; font-weight: @w.semibold; padding: @sp.s @sp.base; }
QPushButton[look~="plainRound"] { border-radius: @r.card; }
QPushButton[look~="plainRound"]:disabled { color: @greyLight; }
QPushButton[look~="light"] { font-weight: @w.semibold; }
QPushButton[look~="inline"] { font-size: @t.body; }
QPushButton[look~="snugPad"] { padding: 0 @sp.xl; }
/* A solid button takes its fill from a tone rule, which outweighs a one-word selector. */
QPushButton[look~="greysOut"]:disabled, QPushButton[look~="solid"][look~="greysOut"]:disabled { background: @greyLight; }
QPushButton[look~="waiting"], QPushButton[look~="waiting"]:hover, QPushButton[look~="waiting"]:pressed,
QPushButton[look~="waiting"]:disabled { background: @grey; }
QPushButton[look~="overlayPill"] { background: @shade/55; color: @onBrand; border: none; border-radius: @r.round; padding: @sp.s @sp.xl;
  font-weight: @w.semibold; }
QPushButton[look~="small"] { min-height: @c.smallButton; }
QPushButton[look~="bordered"] { background: @surface; border-color: @brand; }
QPushButton[look~="outlined"] { background: @surface; border: @sp.xxs solid @brand; border-radius: @r.large; }
QPushButton[look~="idle"], QPushButton[look~="idle"]:hover, QPushButton[look~="idle"]:pressed, QPushButton[look~="idle"]:disabled { background: @greyLight; }
QPushButton[look~="caution"], QPushButton[look~="caution"]:hover, QPushButton[look~="caution"]:pressed,
QPushButton[look~="caution"]:disabled { background: @deepOrange; }
QPushButton[look~="quantity"] { background: @paleField; border-radius: @r.control; font-size: @t.title; font-weight: @w.heavy; min-height: @c.compactButton; }
QPushButton[look~="panelButton"] { background: @surface; border-radius: @r.card; text-align: left; }
QPushButton[look~="panelButton"]:disabled { background: @paleField; }
QPushButton[look~="chosen"] { border: @sp.xxs solid @brand; }
QPushButton[look~="pillButton"] { background: @chipFill; color: @darkText; border: none; border-radius: @r.round; padding: @sp.s @sp.l;
  font-size: @t.small; font-weight: @w.semibold; min-height: @sp.x4; }
QPushButton[look~="pillButton"][look~="filled"] { background: @brand; color: @onBrand; }
QPushButton[look~="chip"] { background: @surface; border: @sp.hair solid @border; border-radius: @r.round; padding: 0 @sp.l;
  font-size: @t.small; font-weight: @w.semibold; min-height: @c.chip; max-height: @c.chip; }
QPushButton[look~="chip"][look~="filled"] { color: @onBrand; font-weight: @w.bold; background: @brand; border-color: @brand; }
QToolButton[look~="roundIcon"] { background: @surface; border: @sp.hair solid @border; border-radius: @r.compactCircle; }
QToolButton[look~="roundIcon"]:disabled { background: @paleField; }
QToolButton[look~="fieldIcon"] { background: @surface; border: @sp.hair solid @border; border-radius: @r.control; }
QToolButton[look~="fieldIcon"][look~="on"] { background: @brand; border: none; }
QToolButton[look="bareIcon"] { border: none; background: transparent; }
QToolButton[look="ghostCircle"] { border: none; border-radius: @r.compactCircle; background: transparent; }
QToolButton[look="ghostCircle"]:hover { background: @paleField; }
QToolButton[look="dangerDot"] { background: @errorRed; border: none; border-radius: @r.countBadge; }
/* A light mark on a dark, half-clear circle; the thin light ring keeps it seen on a black camera view. */
QToolButton[look~="overlayRound"] { color: @onBrand; background: @shade/55; border: @sp.hair solid @onBrand/27; border-radius: @r.sheet;
  font-size: @t.title; }
QToolButton[look~="overlayRound"][look~="wide"] { font-size: @t.body; padding: 0 @sp.xl; }
QToolButton[look~="overlayRound"]:checked { color: @darkText; background: @surface; }
QToolButton[look="paleCircle"] { background: @paleField; border: none; border-radius: @r.sheet; }
QToolButton[look="outlinePill"] { background: transparent; border: @sp.hair solid @brand; border-radius: @r.round; color: @brand;
  font-weight: @w.bold; padding: @sp.xs @sp.l; }
QLineEdit[look="search"] { background: @surface; border: @sp.hair solid @border; border-radius: @r.control; padding: 0 @sp.m; font-size: @t.body; }
QLineEdit[look="quantityBox"] { background: @paleField; border: @sp.hair solid @border; border-radius: @r.control; padding: @sp.s @sp.xxs;
  font-size: @t.control; font-weight: @w.bold; color: @darkText; }
QLineEdit[look="pale"] { background: @paleField; }
QPlainTextEdit[look="pale"] { background: @paleField; border: @sp.hair solid @border; }
QPlainTextEdit[look="paleText"] { background: @paleField; border: @sp.hair solid @border; border-radius: @r.control; padding: @sp.s; }
QCheckBox[look="choice"] { color: @darkText; font-size: @t.control; font-weight: @w.semibold; spacing: @sp.base; }
QListView[look="popup"] { background: @surface; border: @sp.hair solid @border; border-radius: @r.control; }
QTabBar[look="underline"]::tab { background: transparent; color: @slate; padding: @sp.base @sp.xl; font-weight: @w.semibold; border: none;
  border-bottom: @sp.xxs solid transparent; }
QTabBar[look="underline"]::tab:selected { color: @brand; border-bottom: @sp.xxs solid @brand; }
QTabBar[look="segmented"]::tab { background: @surface; color: @slate; padding: @sp.base @sp.l; font-weight: @w.semibold; border: none;
  border-radius: @r.control; margin: @sp.xxs; }
QTabBar[look="segmented"]::tab:selected { background: @brand; color: @onBrand; }
QScrollArea[look="strip"] { background: transparent; }
QScrollArea[look="strip"] QScrollBar:horizontal { height: @sp.s; }
QFrame[look="rule"] { color: @border; }
QFrame[look="dashedRule"] { border-top: @sp.hair dashed @greyLight; }

QLabel[look="tag"] { background: @paleField; color: @slate; border-radius: @r.small; padding: @c.pillPadY @sp.base; font-size: @t.caption; font-weight: @w.bold; }
QLabel[look="miniTag"] { color: @slate; background: @paleField; border-radius: @r.small; padding: @c.pillPadY @sp.m; font-size: @t.micro; }
QLabel[look="infoBox"] { color: @slate; font-size: @t.small; background: @paleField; border-radius: @r.control; }
QLabel[look="indentedError"] { color: @errorRed; font-size: @t.caption; padding: 0 @sp.xxl; }
QLabel[look="hint"] { color: @slate; font-size: @t.small; padding: @sp.xxs @sp.xs; }
QLabel[look="groupTitle"] { color: @darkText; font-size: @t.control; font-weight: @w.heavy; padding: @sp.base @sp.xs @sp.xxs @sp.xs; }
QLabel[look="outlinedPill"] { border: @sp.hair solid @brand/30; border-radius: @r.control; padding: @sp.xxs @sp.base; font-size: @t.caption;
  font-weight: @w.bold; color: @brand; background: @brand/12; }
QLabel[look="smallPill"] { border-radius: @r.item; padding: @sp.hair @sp.s; }
QLabel[look~="countBadge"] { background: @brand; color: @onBrand; border-radius: @r.countBadge; font-size: @t.caption; font-weight: @w.heavy; padding: 0 @sp.s; }
QLabel[look~="countBadge"][look~="dot"] { background: @errorRed; border-radius: @r.dot; font-size: @t.tiny; padding: 0; }
QLabel[look="circleBadge"] { background: @brand; color: @onBrand; border-radius: @r.card; }
QLabel[look~="iconTile"] { border-radius: @r.control; }
QLabel[look~="iconTile"][look~="large"] { border-radius: @r.large; }
QLabel[look~="iconTile"][look~="snug"] { border-radius: @r.snug; }
QLabel[look="iconChip"] { border-radius: @r.small; }
QLabel[look="notice"] { border-radius: @r.control; }
QWidget[look="tintRow"] { border-radius: @r.control; }
QWidget[look="outlinedTile"] { background: @surface; border: @sp.hair solid @border; border-radius: @r.control; }
QWidget[look="softTile"] { background: @surfaceHover; border-radius: @r.control; }
QWidget[look="chipTile"] { background: @paleField; border-radius: @r.small; }
QWidget[look="roundCard"] { background: @surface; border-radius: @r.round; }
QWidget[look="cardStrip"] { background: @brand/8; border-top-left-radius: @r.card; border-top-right-radius: @r.card; }
QWidget[look="hairline"] { background: @divider; }
QWidget[look="clear"] { background: transparent; }
QWidget[look="veil"] { background: @shade/45; border-radius: @r.large; }
QWidget[look="sheetTop"] { background: @surface; border-top-left-radius: @r.round; border-top-right-radius: @r.round; }
QWidget[look="brandBanner"] { background: qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 @brand,stop:1 @brandDark); border-radius: @r.card; }
QWidget[look="accentCard"] { background: @surface; border: @sp.hair solid @border; border-radius: @r.large; }
/* The kitchen screen, dark in either set: light ink, each column's colour (orange, green, slate) on its head
   and its cards' edges. */
QWidget[look="kitchenPage"] { background: @nearBlack; }
QWidget[look="kitchenBar"] { background: @onBrand/8; }
QWidget[look="kitchenColumn"] { background: @onBrand/6; border-radius: @r.large; }
QWidget[look~="kitchenHead"] { border-top-left-radius: @r.large; border-top-right-radius: @r.large; }
QWidget[look~="kitchenHead"][look~="pending"] { background: @orange; }
QWidget[look~="kitchenHead"][look~="preparing"] { background: @brand; }
QWidget[look~="kitchenHead"][look~="done"] { background: @slate; }
QWidget[look~="kitchenTicket"] { background: @nearBlack; border: @sp.xxs solid @slate; border-radius: @r.control; }
QWidget[look~="kitchenTicket"][look~="pending"] { border-color: @orange; }
QWidget[look~="kitchenTicket"][look~="preparing"] { border-color: @brand; }
QLabel[look="kitchenInk"] { color: @onBrand; }
QLabel[look="kitchenFaded"] { color: @onBrand/60; font-size: @t.caption; }
QLabel[look="kitchenNote"] { color: @amber; font-style: italic; font-size: @t.small; }
QLabel[look="kitchenWarning"] { color: @amber; font-size: @t.caption; font-weight: @w.bold; padding: @sp.xs @sp.xxl; }
QLabel[look="kitchenEmpty"] { color: @onBrand/50; font-size: @t.body; }
QLabel[look="kitchenCourse"] { background: @onBrand/15; color: @onBrand; border-radius: @r.small; padding: @sp.xxs @sp.s;
  font-size: @t.caption; font-weight: @w.bold; }
QLabel[look="kitchenCount"] { background: @shade/25; color: @onBrand; border-radius: @r.countBadge; padding: 0 @sp.s;
  font-size: @t.caption; font-weight: @w.heavy; }
QPushButton[look="kitchenClear"] { color: @onBrand; background: transparent; border: @sp.hair solid @onBrand/40;
  border-radius: @r.control; padding: @sp.xs @sp.l; font-weight: @w.bold; }
QPushButton[look~="kitchenChip"] { color: @onBrand; background: @onBrand/10; border: none; border-radius: @r.chip;
  padding: @sp.xs @sp.l; min-height: @c.chip; font-weight: @w.semibold; }
QPushButton[look~="kitchenChip"][look~="picked"] { background: @brand; }
QToolButton[look="kitchenDismiss"] { background: transparent; border: none; border-radius: @r.small; }
QToolButton[look="kitchenDismiss"]:pressed { background: @onBrand/15; }
QWidget[look~="stepBar"] { background: @border; border-radius: @r.grip; }
QWidget[look~="stepBar"][look~="done"] { background: @brand; }

QPushButton[look~="still"] { background: @surface; }
QPushButton[look~="pale"] { background: @paleField; color: @darkText; border: none; }
QPushButton[look~="framed"] { background: @surface; border: @sp.hair solid; }
QPushButton[look~="thick"] { border-width: @sp.xxs; }
QPushButton[look~="brandEdge"] { border: @sp.hair solid @brand; }
QPushButton[look~="chipSoft"] { font-size: @t.caption; font-weight: @w.bold; padding: 0 @sp.base; border-radius: @r.chip; color: @chipText;
  background: @softChipFill; border: none; }
QPushButton[look~="menuRow"] { background: transparent; border: none; border-top: @sp.hair solid @border; }
QPushButton[look~="menuRow"]:pressed { background: @paleField; }
QPushButton[look~="listRow"] { background: transparent; border: none; border-top: @sp.hair solid @divider; text-align: left; }
QPushButton[look~="picked"] { background: @brand/8; }
/* A row of choices on a pale track, the chosen one filled: the printers page's kinds. */
QWidget[look="modeSwitch"] { background: @paleField; border-radius: @r.control; }
QPushButton[look~="modeHalf"] { background: transparent; color: @slate; border: none; padding: 0 @sp.s; font-weight: @w.semibold;
  min-height: @c.compactButton; }
QPushButton[look~="modeHalf"][look~="on"] { background: @brand; color: @onBrand; font-weight: @w.bold; }
QPushButton[look="methodTile"] { background: @surface; border: @sp.hair solid @border; border-radius: @r.card; min-height: @c.tile; }
QPushButton[look="methodTile"]:hover { border: @sp.xxs solid @brand; }
QPushButton[look="category"] { font-size: @t.lead; font-weight: @w.bold; padding: 0 @sp.xl; margin: 0; border-radius: @r.small;
  border: @sp.hair solid @border; background: @surface; color: @black; }
QPushButton[look="category"][selected="true"] { border: @sp.hair solid @nearBlack; background: @nearBlack; color: @onBrand; }
QPushButton[look~="rounder"] { border-radius: @r.large; }
QPushButton[look~="squarer"] { border-radius: @r.small; }
QPushButton[look~="disc"] { border-radius: @r.disc; }
QPushButton[look~="largeText"] { font-size: @t.large; }
QPushButton[look~="titleText"] { font-size: @t.title; }
QPushButton[look~="bigText"] { font-size: @t.big; }
QPushButton[look~="medium"] { font-weight: @w.medium; }
QPushButton[look~="heavy"] { font-weight: @w.heavy; }
QPushButton[look~="leftText"] { text-align: left; }
QPushButton[look~="rightText"] { text-align: right; }
QPushButton[look~="tight"] { padding: 0 @sp.l; }
QPushButton[look~="snug"] { padding: 0 @sp.xxl; }
QPushButton[look~="wide"] { padding: 0 @sp.x6; }
QPushButton[look~="flush"] { padding: 0; }
QPushButton[look~="evenPad"] { padding: @sp.m; }
QPushButton[look~="tilePad"] { padding: @sp.base @sp.xl; }
QPushButton[look~="airy"] { padding: @sp.base @sp.x4; }
QPushButton[look~="roomy"] { padding: @sp.m @sp.xxl; }
QPushButton[look~="compactPad"] { padding: @sp.s @sp.xxl; }
QPushButton[look~="indent"] { padding: 0 @sp.x5; }
QPushButton[look~="chipPad"] { padding: @sp.s @sp.l; }
QPushButton[look~="tall"] { min-height: @c.picker; }
QPushButton[look~="leadText"] { font-size: @t.lead; }
QPushButton[look~="subText"] { font-size: @t.small; }
QPushButton[look~="roundest"] { border-radius: @r.round; }
QPushButton[look~="edged"] { border: @sp.hair solid @border; }
QPushButton[look~="borderless"] { border: none; }
QPushButton[look~="solid"][look~="slateWhenOff"]:disabled { color: @slate; }
QPushButton[look~="framed"][look~="dims"]:disabled { color: @grey; border-color: @border; }
QPushButton[look~="inlineLink"] { min-height: @c.button; padding: 0 @sp.s; font-size: @t.body; font-weight: @w.heavy; }
QPushButton[look~="inlineLink"]:pressed { border-radius: @r.small; }
QPushButton[look="authCountry"] { background: @paleField; border: @sp.hair solid @border; border-radius: @r.large; min-height: @c.tallButton;
  max-height: @c.tallButton; padding: 0 @sp.base 0 @sp.m; font-size: @t.control; font-weight: @w.bold; color: @darkText; text-align: left; }
QPushButton[look="authCountry"]:pressed { background: @border; }
QToolButton[look="paleRound"] { background: @paleField; border: none; border-radius: @r.circle; }
QToolButton[look="paleRound"]:pressed { background: @border; }
QToolButton[look="barText"] { color: @onBrand; border: none; background: transparent; font-size: @t.body; font-weight: @w.bold; padding: 0 @sp.base; }
QToolButton[look="barText"]:pressed { background: @onBrand/16; border-radius: @r.small; }
Card[look="authCard"] QLineEdit { background: @paleField; border: @sp.hair solid @border; border-radius: @r.large; padding: @c.authPadY @sp.l;
  min-height: @c.field; font-size: @t.control; }
Card[look="authCard"] QLineEdit:focus { background: @surface; border: @sp.hair solid @brand; }
Card[look="authCard"] QLineEdit:disabled { background: @paleField; }
QStackedWidget[look="backdrop"] { background: @stackBackdrop; }
QToolButton[look="hoverIcon"] { border: none; background: transparent; border-radius: @r.circle; }
QToolButton[look="hoverIcon"]:hover { background: @black/6; }
QLineEdit[look~="paleInput"] { background: @paleField; border: @sp.hair solid @border; border-radius: @r.control; padding: 0 @sp.l;
  font-size: @t.control; min-height: @c.button; }
QLineEdit[look~="paleInput"]:focus { border: @sp.xxs solid @brand; }
QLineEdit[look~="paleInput"][look~="large"] { border-radius: @r.large; font-size: @t.large; min-height: @c.tallButton; }
QCheckBox[look="onBar"] { color: @onBrand; font-weight: @w.bold; }
QCheckBox[look="formSwitch"] { font-size: @t.body; font-weight: @w.semibold; color: @darkText; spacing: @sp.base; }
QLineEdit[look~="formField"], QComboBox[look~="formField"] { background: @paleField; border: @sp.hair solid @border; border-radius: @r.control;
  padding: 0 @sp.base; min-height: @c.listItem; font-size: @t.body; color: @darkText; }
/* A sheet's form field is only as high as a plain field. */
QLineEdit[look~="formField"][look~="slim"] { min-height: @c.field; }
QListWidget[look="pickList"] { border: none; font-size: @t.body; color: @darkText; }
QListWidget[look="pickList"]::item { padding: @sp.base @sp.s; border-bottom: @sp.hair solid @divider; }
QScrollBar[look="greyThumb"]:horizontal { height: @c.scrollBar; background: transparent; }
QScrollBar[look="greyThumb"]::handle:horizontal { background: @greyLight; border-radius: @r.tiny; min-width: @c.thumbMin; }

QLabel[look="successNotice"] { background: @successGreen/14; color: @successText; border-radius: @r.large; padding: @sp.l;
  font-size: @t.body; font-weight: @w.semibold; }
QLabel[look="emptyNotice"] { color: @slate; font-size: @t.body; padding: @sp.x4; }
QLabel[look="hintBox"] { background: @paleField; color: @slateDark; border-radius: @r.control; padding: @sp.l; }
QLabel[look="pickedBox"] { background: @brand/10; color: @brand; font-weight: @w.bold; border-radius: @r.control; padding: @sp.l; }
QLabel[look="amberTag"] { background: @amber; color: @onBrand; font-size: @t.tinyCaption; font-weight: @w.heavy; border-radius: @r.item;
  padding: @sp.hair @c.tagPadX; }
QLabel[look="alertCount"] { background: @errorRed; color: @onBrand; border-radius: @r.dot; font-size: @t.micro; font-weight: @w.bold;
  padding: 0 @sp.xs; }
QLabel[look="countDisc"] { background: @brand; color: @onBrand; border-radius: @r.countBadge; padding: @sp.xxs @sp.m; font-weight: @w.heavy; }
QLabel[look="avatar"] { background: @brand; color: @onBrand; border-radius: @r.sheet; font-size: @t.lead; font-weight: @w.heavy; }
QLabel[look="barName"] { color: @onBrand; font-weight: @w.heavy; }
QLabel[look="dashedBox"] { border: @sp.hair dashed @border; border-radius: @r.large; padding: @sp.x3; }
QLabel[look="glassPill"] { background: @onBrand/22; color: @onBrand; border-radius: @r.card; padding: @sp.xs @sp.l; font-weight: @w.heavy; }
QLabel[look="lightPill"] { color: @brand; background: @surface; border-radius: @r.control; padding: @c.pillPadY @sp.base; font-weight: @w.bold; }
QLabel[look="brandSquare"] { background: @brand/12; border-radius: @r.large; color: @brand; }
QLabel[look="sheetHeading"] { padding: 0 @sp.x3; }
QLabel[look="mutedMedium"] { color: @slate; font-size: @t.control; font-weight: @w.medium; }
QLabel[look="sheetTitle"] { color: @darkText; font-size: @t.title; font-weight: @w.heavy; padding: 0 @sp.x4 @sp.s @sp.x4; }
QLabel[look="sheetMessage"] { color: @slate; font-size: @t.body; font-weight: @w.medium; padding: 0 @sp.x4; }
QLabel[look="topInset"] { padding: @sp.m @sp.xxl 0 @sp.xxl; }
QLabel[look="lightCount"] { background: @surface; color: @brand; border-radius: @r.card; padding: @sp.xs @sp.base; font-size: @t.small; font-weight: @w.heavy; }
QLabel[look="lineNumber"] { background: @paleField; color: @brand; border-radius: @r.small; font-size: @t.control; font-weight: @w.heavy; }
QLabel[look="codeTag"] { border-radius: @r.item; padding: @c.pillPadY @sp.m; }
QLabel[look~="stepDot"] { background: @greyLight; color: @onBrand; border-radius: @r.card; }
QFrame[look~="stepLine"] { background: @border; border-radius: @sp.hair; }
QFrame[look~="reached"] { background: @brand; }
QWidget[look="stepper"] { background: @divider; border-radius: @r.control; }
QWidget[look="brandTile"] { background: @brand/10; border-radius: @r.control; }
QWidget[look="warningTint"] { background: @orange/12; border-radius: @r.control; }
QWidget[look="gradientBand"] { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 @brand, stop:1 @brandDark); }
QWidget[look="gradientHero"] { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 @brand, stop:1 @brandDark); border-radius: @r.round; }
QWidget[look="warningFramed"] { background: @orange/10; border: @sp.hair solid @orange/35; border-radius: @r.large; }
QWidget[look="greyHandle"] { background: @greyLight; border-radius: @r.grip; }
QWidget[look="paleCard"] { background: @paleField; border-radius: @r.card; }
QWidget[look="paleFramed"] { background: @paleField; border: @sp.hair solid @border; border-radius: @r.large; }
QWidget[look="brandFramed"] { background: @brand/8; border: @sp.hair solid @brand; border-radius: @r.large; }
QWidget[look="brandNotice"] { background: @brand/8; border: @sp.hair solid @brand; border-radius: @r.control; }
QWidget[look="dangerFramed"] { background: @errorRed/6; border: @sp.hair solid @errorRed/45; border-radius: @r.large; }
QWidget[look="successFramed"] { background: @successGreen/10; border: @sp.hair solid @successGreen; border-radius: @r.large; }
QWidget[look="dashedDrop"] { background: @paleField; border: @sp.hair dashed @brand/60; border-radius: @r.large; }
)";

// Screens call sheet() as they build: the active set's names are looked up once per set.
const Values& activeValues() {
    // Lives for the whole run. sheet() gets a reference to it and uses it at once; a reference
    // kept across a change of set would see the new values. Nothing locks the refill, so calls
    // belong on the GUI thread, where widgets are built.
    static Values v;
    // The generation v was filled for. -1 stands for none yet, which makes the first call fill the
    // table as long as tokensGeneration() does not return -1 itself.
    static int built = -1;
    // Compares a number and not the colours, so an unchanged set costs one comparison for each
    // call. With 3 stored and 4 current, the table is built again once and then reused until the
    // number moves.
    if (built != tokensGeneration()) {
        v = valuesOf(tokens());
        // Recorded after the build, so that an exception thrown in valuesOf would leave the old
        // number and the next call would try again.
        built = tokensGeneration();
    }
    return v;
}

}  // namespace

// Takes the values of the given set, active or not, and builds the table anew at each call. For
// text meant for the active set the overload below is the cheaper one.
QString sheet(QString styleSheet, const Tokens& t) { return substitute(styleSheet, valuesOf(t)); }

QString sheet(QString styleSheet) {
    // A sheet with no "@" has nothing to replace, so it goes back as it is, before the table is
    // looked at or built.
    if (!styleSheet.contains(QLatin1Char('@'))) return styleSheet;
    // The values are pasted in now: a sheet made before a change of token set keeps the old
    // colours until it is made again from its "@" text.
    return substitute(styleSheet, activeValues());
}

// The tone rules must come second: QLabel[look="caption"] and QLabel[tone="error"] weigh the same,
// and the later one has to win for a toned caption to take the error colour. They already hold
// final values, so only the fixed part passes through substitute.
QString styleSheet(const Tokens& t) { return substitute(QString::fromUtf8(kSheet), valuesOf(t)) + toneRules(t); }

// Builds the full text again at each call; the table activeValues keeps serves sheet() and not
// this function.
QString styleSheet() { return styleSheet(tokens()); }

// Looks the tone up by value and returns a string literal, which stays valid for the whole run.
// Tone::none has no row and ends at the empty string; setTone tests for it first and removes the
// property instead of writing an empty one.
const char* toneName(Tone tone) {
    for (const ToneName& n : kTones)
        if (n.tone == tone) return n.name;
    return "";
}

// Compares for exact equality with the active set, opacity included. The set's errorRed gives
// Tone::error, while errorRed at half opacity gives none unless another tone has that very colour.
// The answer holds for the active set alone: after a change of set the same QColor may match
// another tone or no tone.
Tone toneOf(const QColor& c) {
    for (const ToneName& n : kTones)
        if (tokens().colors.*n.colour == c) return n.tone;
    // An ordinary answer and not an error: setTextColor takes it as the sign to write the colour
    // into the widget's own sheet.
    return Tone::none;
}

}  // namespace Theme
