/*
 * Looks through a widget tree, and pictures grabbed from it, for faults a person would see: text
 * cut short or left untranslated, widgets outside their place, fields and buttons that do not
 * show. check() gathers the texts of the visible widgets, judges their fit and compares them with
 * what the caller expects. pictureCheck() judges mostly by pixels, and controlsOutside() by
 * positions in the window; the three passes can be run apart. Each returns its findings, an empty
 * list when it has none. Sizes are read as they stand, so the tree must be laid out at the size to
 * be judged before a call.
 */
#include "render_check.h"
#include "render_picture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QToolButton>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace renders {
namespace {

// The least blank a person sees between a button's icon and its text.
constexpr int kIconTextGap = 3;

// The class, the object name if there is one, and the nearest ancestor with a name, which helps to
// find a nameless widget: a plain label inside "totals" gives "QLabel in #totals".
QString nameOf(const QWidget* w) {
    QString out = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) out += QLatin1Char('#') + w->objectName();
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty()) return out + QStringLiteral(" in #") + p->objectName();
    return out;
}

// Tags would be measured and searched as if they were shown, so rich text is reduced to its words:
// "<b>Total</b>" gives "Total". For AutoText the decision is left to Qt's own test for rich text.
QString plainOf(const QLabel* l) {
    const bool rich = l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    return rich ? QTextDocumentFragment::fromHtml(l->text()).toPlainText() : l->text();
}

// Gives a caption as the button or tab draws it: "&Save && close" becomes "Save & close".
QString withoutMnemonic(QString s) {
    // The doubled ampersand is set aside under a control character first; otherwise the next step
    // would remove both halves of it.
    s.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    s.remove(QLatin1Char('&'));
    return s.replace(QStringLiteral("\x01"), QStringLiteral("&"));
}

// The widest line of the text in the widget's font.
int textWidth(const QWidget* w, const QString& text) {
    int widest = 0;
    // Line by line, because the width of a text with breaks is that of its longest line, not of
    // the whole string.
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = qMax(widest, w->fontMetrics().horizontalAdvance(line));
    return widest;
}

// Room a button's text has: its style's contents rect (style sheet padding included) less the icon.
int buttonRoom(const QAbstractButton* b) {
    QStyleOptionButton o;
    // The style computes the contents rect from this option, so it must carry the button's state,
    // text and icon.
    o.initFrom(b);
    o.text = b->text();
    o.icon = b->icon();
    o.iconSize = b->iconSize();
    // Stands for buttons of other kinds, such as tool buttons, for which the casts below do not
    // match: the width less 4 px on either side.
    int room = b->width() - 8;
    if (qobject_cast<const QCheckBox*>(b))
        room = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, b).width();
    else if (qobject_cast<const QRadioButton*>(b))
        room = b->style()->subElementRect(QStyle::SE_RadioButtonContents, &o, b).width();
    else if (qobject_cast<const QPushButton*>(b))
        room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &o, b).width();
    const auto* tool = qobject_cast<const QToolButton*>(b);
    const bool beside = !tool || tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
    // An icon above the text takes no width from it. A tool button 100 px wide with a 16 px icon
    // beside its text keeps 100 - 8 - 16 - 4 = 72 px.
    if (!b->icon().isNull() && beside) room -= b->iconSize().width() + 4;
    return room;
}

// Why the widget's text does not fit, if it does not.
QString clipped(const QWidget* w, const QString& shown) {
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->wordWrap()) {
            // A wrapping label makes its lines fit the width it has, so what can run short is the
            // height. One pixel is left for rounding.
            const int needed = l->heightForWidth(l->width());
            return needed > l->height() + 1 ? QStringLiteral("needs %1 px high, has %2").arg(needed).arg(l->height()) : QString();
        }
        // Without wrapping, the size hint covers the widest line and the label's margins.
        const QSize needed = l->sizeHint();
        if (needed.width() > l->width() + 1)
            return QStringLiteral("needs %1 px wide, has %2").arg(needed.width()).arg(l->width());
        const int lines = int(shown.count(QLatin1Char('\n'))) + 1;
        // Judged by line heights, not by the hint, with 3 px to spare: two lines of 16 px need 32,
        // so they pass in 29 px and are reported in 28.
        const int high = lines * l->fontMetrics().height();
        const int room = l->contentsRect().height();
        return high > room + 3 ? QStringLiteral("needs %1 px high, has %2").arg(high).arg(room) : QString();
    }
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        const auto* tool = qobject_cast<const QToolButton*>(b);
        // The text of such a button is not drawn, so it cannot be cut.
        if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly) return {};
        const int needed = textWidth(b, shown);
        const int room = buttonRoom(b);
        return needed > room + 1 ? QStringLiteral("needs %1 px wide, has %2").arg(needed).arg(room) : QString();
    }
    return {};
}

// Blank columns in a push button's picture between its icon's glyph and its text, as drawn:
// the glyph is the first run of ink from the icon's side (after the text when right to left);
// a run wider than the icon is the glyph and the text run together (0). None for a button
// without both, or with no text after the glyph.
std::optional<int> iconTextGap(QPushButton* b) {
    // A button without a size has no picture to read.
    if (b->icon().isNull() || b->text().trimmed().isEmpty() || b->width() <= 0 || b->height() <= 0) return std::nullopt;
    const std::vector<bool> ink = inkColumns(b).ink;
    if (ink.empty()) return std::nullopt;
    const bool after = b->layoutDirection() == Qt::RightToLeft;
    // The walk starts at the icon's side and goes towards the text, backwards from the last column
    // when the layout runs right to left; last is the index just past the far end.
    const int step = after ? -1 : 1;
    const int last = after ? -1 : int(ink.size());
    int i = after ? int(ink.size()) - 1 : 0;
    while (i != last && !ink[i]) i += step;
    const int glyphStart = i;
    while (i != last && ink[i]) i += step;
    // One column of slack for soft edges: with a 16 px icon, a first run of 17 columns is still
    // the glyph, one of 18 has the text joined to it.
    if (std::abs(i - glyphStart) > b->iconSize().width() + 1) return 0;
    const int gapStart = i;
    while (i != last && !ink[i]) i += step;
    if (i == last) return std::nullopt;
    // Absolute because i falls in a right to left layout. With ink in columns 10 to 25 and text
    // from 32 on, gapStart is 26 and the gap is 6.
    return std::abs(i - gapStart);
}

// The texts a widget shows, the first being the one whose fit is measured.
QStringList shownBy(const QWidget* w) {
    if (const auto* l = qobject_cast<const QLabel*>(w)) return {plainOf(l)};
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return {withoutMnemonic(b->text())};
    // The empty first entry, here and in the cases below, keeps the text out of the fit check,
    // which looks at index 0. The text is still searched for raw keys, French words and expected
    // texts. An empty field shows its placeholder instead.
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) return {QString(), e->text().isEmpty() ? e->placeholderText() : e->text()};
    if (const auto* c = qobject_cast<const QComboBox*>(w)) return {QString(), c->currentText()};
    if (const auto* g = qobject_cast<const QGroupBox*>(w)) return {QString(), g->title()};
    if (const auto* t = qobject_cast<const QTabBar*>(w)) {
        QStringList out{QString()};
        for (int i = 0; i < t->count(); ++i)
            if (t->isTabVisible(i)) out << withoutMnemonic(t->tabText(i));
        return out;
    }
    if (const auto* v = qobject_cast<const QAbstractItemView*>(w)) {
        QStringList out{QString()};
        const QAbstractItemModel* m = v->model();
        if (!m) return out;
        // The first 200 rows bound the time spent on a long model.
        for (int r = 0; r < qMin(m->rowCount(), 200); ++r)
            for (int c = 0; c < m->columnCount(); ++c) {
                const QModelIndex i = m->index(r, c);
                // Cells scrolled out of view are not on show, so an expected text that stands only
                // there counts as missing.
                if (v->visualRect(i).intersects(v->viewport()->rect())) out << i.data(Qt::DisplayRole).toString();
            }
        return out;
    }
    return {};
}

// The text before its ellipsis.
QString stemOf(QString shown) {
    // The ellipsis is removed wherever it stands, then the blanks at the ends: "Total of …" gives
    // "Total of".
    shown.remove(QChar(0x2026));
    return shown.trimmed();
}

// An entry covers a widget by object name, by the exact text, or by a text that begins with what
// is shown: "Quarterly report" also covers "Quarterly re…". The last holds without an ellipsis
// too, so "Quarterly" alone is covered as well.
bool accepted(const Expect& e, const QWidget* w, const QString& shown) {
    const QString stem = stemOf(shown);
    // An empty stem is shut out because every string starts with the empty one, and a lone
    // ellipsis would then match each entry.
    for (const Accepted& a : e.accepted)
        if (a.who == w->objectName() || a.who == shown || (!stem.isEmpty() && a.who.startsWith(stem))) return true;
    return false;
}

// The app bar's title is cut to the bar on a phone by design, the whole title in its tooltip
// for a person to read; cut short any other way it is still a fault.
bool barTitleCut(const QWidget* w, const QString& shown) {
    const QWidget* bar = w->parentWidget();
    if (w->objectName() != QStringLiteral("appBarTitle") || !bar || bar->objectName() != QStringLiteral("appBar")) return false;
    const QString stem = stemOf(shown);
    // The tooltip must go on from the text shown: "Sales of M…" is let through with the tooltip
    // "Sales of March", but not with an empty one or one that repeats the cut text.
    return !stem.isEmpty() && w->toolTip() != shown && w->toolTip().startsWith(stem);
}

// Scroll areas move their contents past the viewport's edges by design.
bool scrolls(const QWidget* parent) {
    // What a scroll area shows hangs under its viewport, and the viewport under the area, hence
    // the look at the parent's parent.
    const auto* area = parent ? qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
    return area && area->viewport() == parent;
}

bool differs(const QImage& image, QPoint a, QPoint b) {
    // A point outside the picture counts as no difference, so a field at the very border must
    // stand out on another side.
    if (!image.rect().contains(a) || !image.rect().contains(b)) return false;
    const QColor x = image.pixelColor(a), y = image.pixelColor(b);
    // The channel that differs most decides: greys of 250 and 244 count as the same, 250 and 243
    // as different.
    return qMax(qMax(qAbs(x.red() - y.red()), qAbs(x.green() - y.green())), qAbs(x.blue() - y.blue())) > 6;
}

// A field stands out when, at the middle of some edge, its border or fill differs from what lies
// just outside it. A field under another widget (a sheet over the page) is not judged.
bool standsOut(const QImage& image, const QWidget* root, const QWidget* field) {
    // In root's coordinates, as the picture is taken of root.
    const QRect r(field->mapTo(root, QPoint(0, 0)), field->size());
    const QWidget* top = root->childAt(r.center());
    // True means there is nothing to report. A child of the field at its centre, such as an
    // editor's viewport, does not count as covering it.
    if (!top || (top != field && !field->isAncestorOf(top))) return true;
    const QPoint c = r.center();
    // The middle of each side, with the direction that leads out of the field.
    const QList<QPair<QPoint, QPoint>> edges{{QPoint(r.left(), c.y()), QPoint(-1, 0)}, {QPoint(r.right(), c.y()), QPoint(1, 0)},
                                             {QPoint(c.x(), r.top()), QPoint(0, -1)}, {QPoint(c.x(), r.bottom()), QPoint(0, 1)}};
    // Tries the border, then the fill further in, against a point 3 px outside. For a left edge at
    // x = 20, columns 20, 21 and 24 are compared with column 17; one clear difference on one side
    // is enough.
    for (const auto& [edge, out] : edges)
        for (int inset : {0, 1, 4})
            if (differs(image, edge - out * inset, edge + out * 3)) return true;
    return false;
}

}  // namespace

// Findings come in the order of the walk, with the missing texts and names last, as these are
// known only once the whole tree has been seen.
QList<Finding> check(QWidget* root, const Expect& expect) {
    QList<Finding> out;
    QStringList seen;
    QStringList names;
    QList<QWidget*> all{root};
    all += root->findChildren<QWidget*>();
    for (QWidget* w : all) {
        // isVisibleTo() asks whether a widget would show if root did, so root itself need not be
        // on screen. Dialogs and popups are windows of their own and are left out.
        if (w != root && (!w->isVisibleTo(root) || w->isWindow())) continue;
        names << w->objectName();
        const QStringList texts = shownBy(w);
        for (int i = 0; i < texts.size(); ++i) {
            const QString& t = texts[i];
            if (t.trimmed().isEmpty()) continue;
            // Noted before the text is judged, so a clipped or untranslated text is not reported
            // as missing too.
            seen << t;
            // A raw key is reported even where the caller accepts the widget, and then hides the
            // French test for the same text.
            if (const QString key = rawKeyIn(t); !key.isEmpty())
                out.push_back({QStringLiteral("raw key"), nameOf(w), t, key});
            else if (const QString french = expect.english ? frenchWordIn(t) : QString(); !french.isEmpty() && !accepted(expect, w, t))
                out.push_back({QStringLiteral("French"), nameOf(w), t, french});
            // Past this point the question is how the text fits, which is asked of the first text
            // alone.
            if (i != 0 || accepted(expect, w, t)) continue;
            // One fault is reported per text, the plainest first. The icon gap comes last, as it
            // needs a picture of the button.
            if (cutWithEllipsis(t) && !barTitleCut(w, t))
                out.push_back({QStringLiteral("elided"), nameOf(w), t, QStringLiteral("an ellipsis the text does not have")});
            else if (const QString why = clipped(w, t); !why.isEmpty())
                out.push_back({QStringLiteral("clipped"), nameOf(w), t, why});
            else if (auto* b = qobject_cast<QPushButton*>(w); b && expect.iconGaps) {
                // A gap of 2 px is reported and one of 3 passes. No value means there was no icon
                // and text to compare.
                if (const std::optional<int> gap = iconTextGap(b); gap && *gap < kIconTextGap)
                    out.push_back({QStringLiteral("touching"), nameOf(w), t, QStringLiteral("icon and text %1 px apart").arg(*gap)});
            }
        }
        // Words a widget paints itself (a table's titles), as it drew them.
        for (const QString& t : w->property("paintedTexts").toStringList()) {
            // These go through the same tests for keys and French, but their fit is judged by the
            // ellipsis alone, since the widget's size says nothing about a part it paints.
            if (t.trimmed().isEmpty()) continue;
            seen << t;
            if (const QString key = rawKeyIn(t); !key.isEmpty()) out.push_back({QStringLiteral("raw key"), nameOf(w), t, key});
            else if (const QString french = expect.english ? frenchWordIn(t) : QString(); !french.isEmpty() && !accepted(expect, w, t))
                out.push_back({QStringLiteral("French"), nameOf(w), t, french});
            else if (cutWithEllipsis(t) && !accepted(expect, w, t))
                out.push_back({QStringLiteral("elided"), nameOf(w), t, QStringLiteral("a painted title cut short")});
        }
        // A page column outgrowing its scroll area sideways: at a phone's width its cards and
        // titles run off the right edge, behind a bar nobody thinks to scroll.
        if (const auto* area = qobject_cast<QScrollArea*>(w);
            area && expect.columns.contains(w->objectName()) && area->widget() &&
            area->widget()->width() > area->viewport()->width() + 1)
            out.push_back({QStringLiteral("scrolls sideways"), nameOf(w), QString(),
                           QStringLiteral("contents %1 px wide in %2").arg(area->widget()->width()).arg(area->viewport()->width())});
        // Done just for the lists the caller names. A list squeezed by its neighbours can look
        // intact in its own geometry while hardly a row shows.
        if (const auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model() && expect.lists.contains(w->objectName())) {
            const QAbstractItemModel* m = view->model();
            const QRect port = view->viewport()->rect();
            int shown = 0;
            // A row that is partly in view counts here; the test for a cut first row asks for the
            // whole of it.
            for (int r = 0; r < m->rowCount(); ++r)
                if (view->visualRect(m->index(r, 0)).intersects(port)) ++shown;
            // A short model need show no more than it has: two rows ask for two, ten ask for
            // three, and an empty one asks for nothing.
            const int wanted = qMin(3, m->rowCount());
            if (shown < wanted)
                out.push_back({QStringLiteral("too few rows"), nameOf(w), QString(),
                               QStringLiteral("%1 of %2 rows in %3 px").arg(shown).arg(m->rowCount()).arg(port.height())});
            else if (wanted > 0 && !port.contains(view->visualRect(m->index(0, 0))))
                out.push_back({QStringLiteral("first row cut"), nameOf(w), QString(),
                               QStringLiteral("%1 px high in %2").arg(view->visualRect(m->index(0, 0)).height()).arg(port.height())});
        }
        QWidget* parent = w->parentWidget();
        // Geometry is in the parent's coordinates, hence the comparison with its rect, widened by
        // 1 px on each side. Root is left out, as its parent is not part of what is judged. A
        // widget without text can still be accepted by its object name.
        if (w != root && parent && !scrolls(parent) && !parent->rect().adjusted(-1, -1, 1, 1).contains(w->geometry()) &&
            !accepted(expect, w, texts.value(0))) {
            const QRect g = w->geometry();
            out.push_back({QStringLiteral("outside parent"), nameOf(w), texts.value(0),
                           QStringLiteral("at %1,%2 %3x%4 in %5x%6")
                               .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
                               .arg(parent->width()).arg(parent->height())});
        }
    }
    for (const QString& want : expect.texts) {
        // Part of a text is enough: "Total" is found in "Total: 12".
        const bool shown = std::any_of(seen.begin(), seen.end(), [&](const QString& s) { return s.contains(want); });
        if (!shown) out.push_back({QStringLiteral("missing"), QString(), want, QStringLiteral("no visible text holds it")});
    }
    // names holds visible widgets only, so one that exists but is hidden is reported as well.
    for (const QString& want : expect.objectNames)
        if (!names.contains(want)) out.push_back({QStringLiteral("missing"), QLatin1Char('#') + want, QString(), QStringLiteral("no visible widget")});
    return out;
}

QList<Finding> pictureCheck(QWidget* root) {
    QList<Finding> out;
    // Taken once for the whole tree; fields are looked up in it by their place in root.
    const QImage image = root->grab().toImage();
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || w->isWindow()) continue;
        const bool field = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QPlainTextEdit*>(w);
        // The editor inside a combo box or a spin box has its frame drawn by the outer widget, so
        // it is not expected to stand out by itself.
        const bool inner = qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget());
        if (field && !inner && !standsOut(image, root, w))
            out.push_back({QStringLiteral("invisible field"), nameOf(w), shownBy(w).value(1),
                           QStringLiteral("no edge differs from what it sits on")});
        // Contents wider than a scroll area that may not scroll sideways are cut at its right edge.
        if (const auto* area = qobject_cast<QScrollArea*>(w);
            area && area->widget() && area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
            area->widget()->width() > area->viewport()->width() + 1)
            out.push_back({QStringLiteral("cut sideways"), nameOf(w), QString(),
                           QStringLiteral("contents %1 px wide in %2").arg(area->widget()->width()).arg(area->viewport()->width())});
        const auto* b = qobject_cast<QPushButton*>(w);
        // A button marked as loading may be without text and icon for the time being.
        if (!b || !b->text().isEmpty() || !b->icon().isNull() || b->property("loading").toBool()) continue;
        const QList<QWidget*> inside = b->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // A button may show its face through child widgets. With no children at all none_of is
        // true, so the button is reported.
        if (std::none_of(inside.begin(), inside.end(), [b](QWidget* c) { return c->isVisibleTo(b); }))
            out.push_back({QStringLiteral("blank button"), nameOf(w), QString(), QStringLiteral("neither text nor icon")});
    }
    return out;
}

namespace {

// Added on both sides of the room for list rows. With the 1 px allowed in the comparison, a row
// may stand out by 9 px.
constexpr int kShadowSlack = 8;

// Labels and containers are not among these, so controlsOutside() does not judge them by
// themselves.
bool isControl(const QWidget* w) {
    if (qobject_cast<const QScrollBar*>(w)) return false;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTabBar*>(w);
}

// The part of the window a widget can be seen in sideways: the window, narrowed by each scroll
// area's viewport it sits in. scrolled: some area may move it up or down into view; a strip
// that scrolls sideways on purpose (its bar not switched off) brings any of its controls into
// view, and leaves the room whole.
QRect sidewaysRoom(const QWidget* w, QWidget* window, bool* scrolled, bool* sideways = nullptr) {
    QRect room = window->rect();
    *scrolled = false;
    // Goes up through the ancestors as far as the window, so nested areas each take their share
    // from the room.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
        if (!area || area->viewport() != p) continue;
        *scrolled = true;
        // A maximum of 0 means there is nothing to scroll to, so such an area limits the room like
        // one whose bar is switched off.
        if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && area->horizontalScrollBar()->maximum() > 0) {
            if (sideways) *sideways = true;
            continue;
        }
        const QRect view(p->mapTo(window, QPoint(0, 0)), p->size());
        // Keeps the overlap alone: a window spanning 0 to 359 and a viewport spanning 12 to 347
        // leave 12 to 347.
        room.setLeft(qMax(room.left(), view.left()));
        room.setRight(qMin(room.right(), view.right()));
    }
    return room;
}

QString placeOf(const QRect& r) { return QStringLiteral("at %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

}  // namespace

QList<Finding> controlsOutside(QWidget* window) {
    QList<Finding> out;
    const QRect whole = window->rect();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // A widget without a size shows nothing that could lie outside.
        if (!w->isVisibleTo(window) || w->isWindow() || w->width() <= 0 || w->height() <= 0) continue;
        bool scrolled = false, strip = false;
        const QRect room = sidewaysRoom(w, window, &scrolled, &strip);
        const auto judge = [&](const QRect& r, const QString& text) {
            // QRect's right edge is its last column. In a window 360 px wide that is 359, so a
            // control may end at 360 and is reported from 361 on.
            const bool sideways = !strip && (r.left() < room.left() - 1 || r.right() > room.right() + 1);
            // Above or below the window counts just for a control that no scroll area can bring
            // into view.
            const bool beyond = !scrolled && (r.top() < whole.top() - 1 || r.bottom() > whole.bottom() + 1);
            if (sideways || beyond)
                out.push_back({QStringLiteral("outside the window"), nameOf(w), text,
                               placeOf(r) + QStringLiteral(" in %1..%2 of %3x%4").arg(room.left()).arg(room.right()).arg(whole.width()).arg(whole.height())});
        };
        if (isControl(w)) judge(QRect(w->mapTo(window, QPoint(0, 0)), w->size()), shownBy(w).value(0));
        // A list's rows are its controls (a card's switch, its menu): each row in view must fit,
        // but for the few pixels of a card's shadow, which a list's spacing may push past its edge.
        if (const auto* v = qobject_cast<const QListView*>(w); v && v->model()) {
            const QAbstractItemModel* m = v->model();
            const QRect viewport = v->viewport()->rect();
            // Cell rects are relative to the viewport; this offset moves them into the window's
            // coordinates.
            const QPoint origin = v->viewport()->mapTo(window, QPoint(0, 0));
            bool ignored = false;
            // The walk starts above the viewport it is given, so the list's own viewport is not in
            // the result; the next two lines narrow the room to it.
            QRect rowRoom = sidewaysRoom(v->viewport(), window, &ignored);
            rowRoom.setLeft(qMax(rowRoom.left(), origin.x()) - kShadowSlack);
            // Narrowed first and widened by the slack after. A viewport at 10 and 300 px wide ends
            // at 309, so the room runs from 2 to 317.
            rowRoom.setRight(qMin(rowRoom.right(), origin.x() + viewport.width() - 1) + kShadowSlack);
            for (int r = 0; r < qMin(m->rowCount(), 200); ++r)
                for (int c = 0; c < m->columnCount(); ++c) {
                    const QRect cell = v->visualRect(m->index(r, c));
                    // Hidden rows have no valid rect, and those above or below the viewport are
                    // not in view; a row partly in view is judged.
                    if (!cell.isValid() || cell.bottom() < viewport.top() || cell.top() > viewport.bottom()) continue;
                    const QRect at = cell.translated(origin);
                    if (at.left() < rowRoom.left() - 1 || at.right() > rowRoom.right() + 1)
                        out.push_back({QStringLiteral("outside the window"), nameOf(w), m->index(r, c).data(Qt::DisplayRole).toString(),
                                       QStringLiteral("row ") + placeOf(at) +
                                           QStringLiteral(" in %1..%2").arg(rowRoom.left()).arg(rowRoom.right())});
                }
        }
    }
    return out;
}

// Tells for each column of a button's contents whether something is drawn in it, by comparing a
// picture of the button with its background colour. iconTextGap() reads the blank between icon and
// text from the result.
InkColumns inkColumns(QPushButton* b) {
    QStyleOptionButton o;
    o.initFrom(b);
    o.text = b->text();
    o.icon = b->icon();
    o.iconSize = b->iconSize();
    // The style may give a rect larger than the button, and reading pixels beyond the picture has
    // to be avoided.
    const QRect content = b->style()->subElementRect(QStyle::SE_PushButtonContents, &o, b).intersected(b->rect());
    InkColumns out;
    // Entry i of ink stands for the button's column left + i.
    out.left = content.left();
    // With ink left empty, iconTextGap() gives no value instead of a false gap.
    if (content.width() < 2 || content.height() < 2) return out;
    const QImage img = b->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const qreal dpr = img.devicePixelRatio();
    // Takes the widget's coordinates and scales them to the picture's pixels: at a ratio of 2,
    // column 10 is read at pixel 20.
    const auto at = [&](int x, int y) { return img.pixel(int(x * dpr), int(y * dpr)); };
    // The background is sampled at the middle of the top edge of the contents, where the row is
    // expected to lie above the text.
    const QRgb bg = at(content.center().x(), content.top());
    for (int x = content.left(); x <= content.right(); ++x) {
        bool any = false;
        for (int y = content.top(); y <= content.bottom() && !any; ++y) {
            const QRgb c = at(x, y);
            // The three channel differences are added up: 30 in each makes 90 and is still
            // background, so faint edges of smoothed letters do not count as ink.
            any = std::abs(qRed(c) - qRed(bg)) + std::abs(qGreen(c) - qGreen(bg)) + std::abs(qBlue(c) - qBlue(bg)) > 90;
        }
        out.ink.push_back(any);
    }
    return out;
}

}  // namespace renders
