/*
 * Turns an icon name into a character of the icon font and shows it as a QIcon, a button icon or a
 * text label. Names are resolved by glyph() in one static table; icon() and the two button helpers
 * then go through drawn(), which paints the glyph and keeps the picture in a cache, while label()
 * skips the pixmap and shows the character itself. The font family from Theme must be usable
 * before the first drawing, since a cached picture is not drawn again. An unknown name does not
 * fail: it leads to an empty picture of the usual size.
 */
#include "ui/icons.h"

#include "ui/theme.h"

#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace Icons {

namespace {
// The map from name to code, built on the first call and kept until the program ends. Each code is
// one char16_t, so it fits a single QChar; a code above 0xffff would need a surrogate pair and a
// change in glyph(). Some names stand in more than one group: the hash keeps the entry inserted
// last, so repeated names must carry the same code, and changing one means changing its twin.
// Names are matched exactly, case included.
const QHash<QString, char16_t>& table() {
    static const QHash<QString, char16_t> t = {
        {QStringLiteral("add"), 0xe145},          {QStringLiteral("search"), 0xe8b6},
        {QStringLiteral("facebook"), 0xf234},     {QStringLiteral("camera_alt"), 0xe3b0},
        {QStringLiteral("info_outline"), 0xe88f},
        {QStringLiteral("close"), 0xe5cd},        {QStringLiteral("check"), 0xe5ca},
        {QStringLiteral("calendar"), 0xe935},     {QStringLiteral("event"), 0xe878},
        {QStringLiteral("person"), 0xe7fd},       {QStringLiteral("chevron_right"), 0xe5cc},
        {QStringLiteral("person_add"), 0xe7fe},
        {QStringLiteral("settings"), 0xe8b8},     {QStringLiteral("chat"), 0xe0b7},
        {QStringLiteral("sms"), 0xe625},          {QStringLiteral("currency_exchange"), 0xeb70},
        {QStringLiteral("draw"), 0xe746},         {QStringLiteral("content_copy"), 0xe14d},
        {QStringLiteral("edit"), 0xe3c9},         {QStringLiteral("delete"), 0xe872},
        {QStringLiteral("error"), 0xe000},        {QStringLiteral("check_circle"), 0xe86c},
        {QStringLiteral("info"), 0xe88e},         {QStringLiteral("warning"), 0xe002},
        {QStringLiteral("wifi"), 0xe63e},         {QStringLiteral("wifi_off"), 0xe648},
        {QStringLiteral("phone"), 0xe0cd},        {QStringLiteral("arrow_drop_down"), 0xe5c5},
        {QStringLiteral("expand_more"), 0xe5cf},  {QStringLiteral("local_offer"), 0xe54e},
        {QStringLiteral("inbox"), 0xe156},        {QStringLiteral("receipt"), 0xe8b0},
        {QStringLiteral("clear"), 0xe14c},        {QStringLiteral("store"), 0xe8d1},
        {QStringLiteral("lock"), 0xe897},         {QStringLiteral("shopping_cart"), 0xe8cc},
        {QStringLiteral("payments"), 0xef63},     {QStringLiteral("trending_up"), 0xe8e5},
        {QStringLiteral("people"), 0xe7fb},       {QStringLiteral("inventory"), 0xe179},
        {QStringLiteral("date_range"), 0xe916},   {QStringLiteral("filter_list"), 0xe152},
        {QStringLiteral("account_balance_wallet"), 0xe850},
        {QStringLiteral("description"), 0xe873},  {QStringLiteral("email"), 0xe0be},
        {QStringLiteral("visibility"), 0xe8f4},   {QStringLiteral("label"), 0xe892},
        {QStringLiteral("notifications"), 0xe7f4}, {QStringLiteral("campaign"), 0xef49},     {QStringLiteral("save"), 0xe161},
        {QStringLiteral("dashboard"), 0xe871},    {QStringLiteral("point_of_sale"), 0xf17e},
        {QStringLiteral("receipt_long"), 0xef6e}, {QStringLiteral("local_fire_department"), 0xef55},
        {QStringLiteral("delivery_dining"), 0xea72}, {QStringLiteral("request_quote"), 0xf1b6},
        {QStringLiteral("hourglass_empty"), 0xe88b},
        {QStringLiteral("badge"), 0xea67},        {QStringLiteral("apartment"), 0xea40},
        {QStringLiteral("local_shipping"), 0xe558}, {QStringLiteral("category"), 0xe574},
        {QStringLiteral("inventory_2"), 0xe1a1},  {QStringLiteral("warehouse"), 0xebb8},
        {QStringLiteral("handshake"), 0xebcb},    {QStringLiteral("assignment"), 0xe85d},
        {QStringLiteral("swap_horiz"), 0xe8d4},   {QStringLiteral("storefront"), 0xea12},
        {QStringLiteral("cancel"), 0xe5c9},       {QStringLiteral("block"), 0xe14b},
        {QStringLiteral("call_made"), 0xe0b2},    {QStringLiteral("call_received"), 0xe0b5},
        {QStringLiteral("note"), 0xe06f},         {QStringLiteral("list"), 0xe896},
        {QStringLiteral("restaurant"), 0xe56c},   {QStringLiteral("print"), 0xe8ad},
        {QStringLiteral("account_circle"), 0xe853}, {QStringLiteral("logout"), 0xe9ba},
        {QStringLiteral("menu"), 0xe5d2},         {QStringLiteral("arrow_back"), 0xe5c4},
        {QStringLiteral("assignment_turned_in"), 0xe862},
        {QStringLiteral("file_upload"), 0xe2c6},  {QStringLiteral("schedule"), 0xe8b5},  {QStringLiteral("fingerprint"), 0xe90d},
        {QStringLiteral("table_chart"), 0xe265},  {QStringLiteral("cloud_upload"), 0xe2c3},
        {QStringLiteral("language"), 0xe894},     {QStringLiteral("sms"), 0xe625},
        {QStringLiteral("vpn_key"), 0xe0da},
        {QStringLiteral("group"), 0xe7ef},        {QStringLiteral("admin_panel_settings"), 0xef3d},
        {QStringLiteral("refresh"), 0xe5d5},      {QStringLiteral("lock_reset"), 0xeade},
        {QStringLiteral("sync"), 0xe627},
        {QStringLiteral("view_list"), 0xe8ef},    {QStringLiteral("view_module"), 0xe8f0},
        {QStringLiteral("edit_note"), 0xe745},    {QStringLiteral("share"), 0xe80d},     {QStringLiteral("play_arrow"), 0xe037},
        {QStringLiteral("picture_as_pdf"), 0xe415}, {QStringLiteral("file_download"), 0xe2c4}, {QStringLiteral("expand_less"), 0xe5ce},
        {QStringLiteral("check_box"), 0xe834},    {QStringLiteral("check_box_outline_blank"), 0xe835},
        {QStringLiteral("indeterminate_check_box"), 0xe909}, {QStringLiteral("manage_accounts"), 0xf02e},
        {QStringLiteral("qr_code"), 0xef6b},      {QStringLiteral("layers"), 0xe53b},
        // the checkout's keypad, cash register and payment methods
        {QStringLiteral("backspace"), 0xe14a},    {QStringLiteral("calculate"), 0xea5f},
        {QStringLiteral("dialpad"), 0xe0bc},      {QStringLiteral("attach_file"), 0xe226},
        {QStringLiteral("trending_down"), 0xe8e3}, {QStringLiteral("lock_open"), 0xe898},
        {QStringLiteral("credit_card"), 0xe870},  {QStringLiteral("account_balance"), 0xe84f},
        {QStringLiteral("money"), 0xe57d},        {QStringLiteral("smartphone"), 0xe32c},
        // the product editor
        {QStringLiteral("photo_camera"), 0xe412}, {QStringLiteral("call_merge"), 0xe0b3},
        {QStringLiteral("tune"), 0xe429},         {QStringLiteral("qr_code_scanner"), 0xf206},
        {QStringLiteral("search_off"), 0xea76},
        // the selling screen
        {QStringLiteral("chevron_left"), 0xe5cb},  {QStringLiteral("image"), 0xe3f4},
        {QStringLiteral("broken_image"), 0xe3ad},
        {QStringLiteral("remove"), 0xe15b},        {QStringLiteral("remove_shopping_cart"), 0xe928},
        {QStringLiteral("desktop_windows"), 0xe30c}, {QStringLiteral("laptop"), 0xe31e}, {QStringLiteral("keyboard"), 0xe312}, {QStringLiteral("content_copy"), 0xe14d},
        {QStringLiteral("volume_up"), 0xe050}, {QStringLiteral("vibration"), 0xe62d}, {QStringLiteral("local_laundry_service"), 0xe54a},
        // the printers page
        {QStringLiteral("usb"), 0xe1e0},          {QStringLiteral("bluetooth"), 0xe1a7},
        {QStringLiteral("lan"), 0xeb2f},          {QStringLiteral("cable"), 0xefe6},
        {QStringLiteral("print_disabled"), 0xe9cf}, {QStringLiteral("link_off"), 0xe16f},
        {QStringLiteral("touch_app"), 0xe913},    {QStringLiteral("delete_outline"), 0xe92e},
        // the stock movements
        {QStringLiteral("keyboard_hide"), 0xe31a}, {QStringLiteral("radio_button_unchecked"), 0xe836},
        {QStringLiteral("help_outline"), 0xe8fd}, {QStringLiteral("share"), 0xe80d},
        {QStringLiteral("arrow_downward"), 0xe5db}, {QStringLiteral("arrow_upward"), 0xe5d8},
        {QStringLiteral("more_vert"), 0xe5d4},
        // the warehouses
        {QStringLiteral("place"), 0xe55f},        {QStringLiteral("arrow_forward"), 0xe5c8},
        {QStringLiteral("add_business"), 0xe729},
        {QStringLiteral("auto_awesome"), 0xe65f}, {QStringLiteral("history"), 0xe889},
        {QStringLiteral("table_restaurant"), 0xeac6}, {QStringLiteral("event_seat"), 0xe903},
        {QStringLiteral("download_done"), 0xf091},
        // an after-sales refund among an order's payments
        {QStringLiteral("replay"), 0xe042},
        // the shops page's favourite star, the password's eye and a dialog's error line
        {QStringLiteral("star"), 0xe838}, {QStringLiteral("star_border"), 0xe83a},
        {QStringLiteral("visibility_off"), 0xe8f5}, {QStringLiteral("error_outline"), 0xe001},
        // the HR dashboard and its module menu
        {QStringLiteral("beach_access"), 0xeb3e}, {QStringLiteral("event_busy"), 0xe615},
        {QStringLiteral("card_giftcard"), 0xe8f6}, {QStringLiteral("apps"), 0xe5c3},
        {QStringLiteral("menu_open"), 0xe9bd},    {QStringLiteral("how_to_reg"), 0xe174},
        {QStringLiteral("person_off"), 0xe510},
        // the storefront's legal text editor and its template button
        {QStringLiteral("undo"), 0xe166},               {QStringLiteral("redo"), 0xe15a},
        {QStringLiteral("format_bold"), 0xe238},        {QStringLiteral("format_italic"), 0xe23f},
        {QStringLiteral("format_underlined"), 0xe249},  {QStringLiteral("format_clear"), 0xe239},
        {QStringLiteral("format_align_left"), 0xe236},  {QStringLiteral("format_align_center"), 0xe234},
        {QStringLiteral("format_align_right"), 0xe237}, {QStringLiteral("format_align_justify"), 0xe235},
        {QStringLiteral("format_list_numbered"), 0xe242}, {QStringLiteral("format_list_bulleted"), 0xe241},
        {QStringLiteral("format_quote"), 0xe244},       {QStringLiteral("link"), 0xe157},
        {QStringLiteral("content_paste"), 0xe14f},
        {QStringLiteral("send"), 0xe163},         {QStringLiteral("more_horiz"), 0xe5d3},
        {QStringLiteral("thumb_up"), 0xe8dc},     {QStringLiteral("chat_bubble_outline"), 0xe0cb},
        {QStringLiteral("view_carousel"), 0xe8eb},
        // the Facebook page's information sheet
        {QStringLiteral("article"), 0xef42},
        {QStringLiteral("open_in_new"), 0xe89e},
    };
    return t;
}
}  // namespace

// The result is one character long in both cases, so callers can draw it without a check: "add"
// gives U+E145, while "Add" is not in the table and gives the space.
QString glyph(const QString& name) {
    // Both table() calls return the same static hash, so this iterator may be compared with its
    // end.
    const auto it = table().constFind(name);
    return it == table().constEnd() ? QStringLiteral(" ") : QString(QChar(*it));
}

// Tells a missing name from a real glyph, a difference that glyph() shows only as a space.
bool has(const QString& name) { return table().contains(name); }

namespace {
// The glyph in a square of size, after an empty band of lead pixels. Drawn once per look: every
// page asks the same few again each time it opens.
QIcon drawn(const QString& name, const QColor& color, int size, int lead, int trail = 0) {
    // Lives for the whole run and is never trimmed, so it holds one entry for each distinct look
    // asked for; a colour computed afresh for each frame of an animation would add an entry per
    // shade. There is no lock: like QPixmap, this belongs to the GUI thread.
    static QHash<QString, QIcon> made;
    // All five arguments that change the picture are in the key; a new one must be added here too,
    // or two looks would share one drawing. "add" in opaque black at 24 without bands gives
    // "add/ff000000/24/0/0". The rgba form keeps the alpha, so a translucent colour is not
    // mistaken for its opaque twin. The font family is left out: after a change of family, looks
    // already made would keep the old drawing.
    const QString key = name + QLatin1Char('/') + QString::number(color.rgba(), 16) + QLatin1Char('/') + QString::number(size) +
                        QLatin1Char('/') + QString::number(lead) + QLatin1Char('/') + QString::number(trail);
    // QIcon is implicitly shared, so handing out a copy makes no new pixmap.
    if (const auto it = made.constFind(key); it != made.constEnd()) return *it;
    const qreal dpr = 2.0;  // sharp on high-density touch screens
    // Real pixels, twice the logical size: size 24 with a lead of 4 gives 56 by 48, which the
    // ratio set next turns back into 28 by 24.
    QPixmap pm(int((size + lead + trail) * dpr), int(size * dpr));
    // Set before the painter opens, so the font size and the rectangle below are in logical
    // pixels.
    pm.setDevicePixelRatio(dpr);
    // A new pixmap has undefined content; without this fill the bands and the ground behind the
    // glyph could show garbage.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f(Theme::iconFamily());
    f.setPixelSize(size);
    p.setFont(f);
    p.setPen(color);
    // The square starts after lead, and what lies to its right, trail wide, stays transparent.
    p.drawText(QRectF(lead, 0, size, size), Qt::AlignCenter, glyph(name));
    // Painting ends before the icon takes the pixmap, since copying a pixmap that is still being
    // painted forces a deep copy.
    p.end();
    QIcon ic;
    // Normal and active share one picture. None is given for the disabled mode, so Qt derives that
    // look from the normal one.
    ic.addPixmap(pm, QIcon::Normal);
    ic.addPixmap(pm, QIcon::Active);
    made.insert(key, ic);
    return ic;
}
}  // namespace

// No bands, so the picture is a plain square and the button's icon size should be size by size.
QIcon icon(const QString& name, const QColor& color, int size) { return drawn(name, color, size, 0); }

void setTrailingIcon(QPushButton* button, const QString& name, const QColor& color, int size) {
    // Right to left puts the icon after the text; the band faces the text.
    const int gap = Theme::tokens().spacing.xs;
    // This turns the layout of the button itself and stays set on it. The picture is not mirrored,
    // so the band drawn left of the glyph ends up between text and glyph.
    button->setLayoutDirection(Qt::RightToLeft);
    button->setIcon(drawn(name, color, size, gap));
    // The icon size has to include the band, or Qt would shrink the whole picture to fit: at size
    // 20 with a gap of 4, a 24 by 20 picture squeezed into 20 by 20 leaves a glyph of about 17.
    button->setIconSize(QSize(size + gap, size));
}

// Counts on a left-to-right button, where the band right of the glyph meets the text; the layout
// direction is not set here.
void setLeadingIcon(QPushButton* button, const QString& name, const QColor& color, int size) {
    // The band after the glyph keeps the theme's spacing from a text that starts with ink.
    const int gap = Theme::tokens().spacing.xs;
    button->setIcon(drawn(name, color, size, 0, gap));
    // Widened by the band for the same reason as in setTrailingIcon().
    button->setIconSize(QSize(size + gap, size));
}

// The glyph is ordinary label text in the icon font, so nothing is painted ahead or cached. The
// text means something only in that font: a later setFont() with another family would lose the
// picture. Without a parent, the caller owns the label.
QLabel* label(const QString& name, const QColor& color, int size, QWidget* parent) {
    auto* l = new QLabel(glyph(name), parent);
    QFont f(Theme::iconFamily());
    // Pixels rather than points, so the glyph matches the fixed square below whatever the screen's
    // dots per inch.
    f.setPixelSize(size);
    l->setFont(f);
    Theme::setTextColor(l, color);
    l->setAlignment(Qt::AlignCenter);
    // Fixed for an unknown name as well, whose space still takes up the full square, so the
    // neighbours in a row do not shift.
    l->setFixedSize(size, size);
    return l;
}

}  // namespace Icons
