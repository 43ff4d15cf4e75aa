/*
 * Gives the desktop a way to share a text and to pick a path to save to, both as tasks a caller
 * can await. Sharing opens a modal card over the host widget and ends once that card closes,
 * whether the text was copied or not. The sheet works with two versions of the text: one with
 * added break points for the label and the untouched one for the clipboard. Choosing a path runs
 * Qt's own file dialog and turns a cancelled one into an empty optional.
 */
#include "social/ui/desktop_share_seams.h"

#include "foundation/app_translations.h"
#include "platform/clipboard.h"
#include "ui/modal_overlay.h"
#include "ui/primary_button.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// The text as shown: a web address has no space to wrap at and would run past the card, so it
// may break after its separators. The copy button hands over the text itself.
QString dssShownText(const QString& text) {
    // The run counts characters since the last whitespace, and breaks start at 24. A run of 50
    // letters gets breaks after the 24th and the 48th; a slash at 30 adds one there without
    // restarting the count.
    QString shown;
    shown.reserve(text.size() + text.size() / 8);
    int run = 0;
    for (const QChar c : text) {
        shown.append(c);
        run = c.isSpace() ? 0 : run + 1;
        if (run >= 24 && (c == u'/' || c == u'?' || c == u'&' || c == u'=' || c == u'.' || run % 24 == 0)) shown.append(QChar(0x200B));
    }
    return shown;
}

class DssSheet : public ModalOverlay {
public:
    DssSheet(QWidget* host, const QString& text, platform::Clipboard& clipboard) : ModalOverlay(host) {
        const Theme::Tokens& t = Theme::tokens();
        card_ = new QWidget(this);
        card_->setObjectName(QStringLiteral("socialShareSheet"));
        auto* col = new QVBoxLayout(card_);
        col->setContentsMargins(t.spacing.x4, t.spacing.x4, t.spacing.x4, t.spacing.x4);
        col->setSpacing(t.spacing.l);
        auto* title = new QLabel(AppTranslations::tr(trKey("social_share_sheet_title")), card_);
        Theme::setText(title, t.type.title, 700, Theme::Tone::ink);
        col->addWidget(title);
        auto* body = new QLabel(dssShownText(text), card_);
        body->setWordWrap(true);
        body->setTextInteractionFlags(Qt::TextSelectableByMouse);
        Theme::setText(body, t.type.body, 400, Theme::Tone::slateDark);
        col->addWidget(body);
        auto* copy = new PrimaryButton(AppTranslations::tr(trKey("social_share_sheet_copy")), card_);
        // The text is captured by value, but the clipboard by reference, so the clipboard must
        // outlive the sheet.
        QObject::connect(copy, &QPushButton::clicked, this, [this, text, &clipboard] {
            clipboard.setText(text);
            close(true);
        });
        col->addWidget(copy);
        auto* cancel = new QPushButton(AppTranslations::tr(trKey("close")), card_);
        Theme::setLook(cancel, "outline");
        QObject::connect(cancel, &QPushButton::clicked, this, [this] { close(); });
        col->addWidget(cancel);
    }

protected:
    void layoutContent() override { centreCard(card_, 420); }
    // The base paints first, so the card lies on top.
    void paintEvent(QPaintEvent* e) override {
        ModalOverlay::paintEvent(e);
        paintCard(card_);
    }

private:
    QWidget* card_ = nullptr;
};

}  // namespace

QCoro::Task<void> DesktopShareSheet::shareText(QString text) {
    auto* sheet = new DssSheet(host_, text, clipboard_);
    sheet->open();
    // The result's value is not read: closing the sheet is all the caller waits for.
    auto waiting = sheet->result();
    co_await waiting;
}

QCoro::Task<std::optional<QString>> DesktopSaveFileDialog::choosePath(QString title, QString suggestedName, QString extension) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The static dialog call returns after the user has answered, so this coroutine never
    // suspends. An extension of png gives the filter *.png.
    const QString path = QFileDialog::getSaveFileName(host_, title, QDir(folder).filePath(suggestedName),
                                                      QStringLiteral("*.") + extension);
    if (path.isEmpty()) co_return std::nullopt;
    co_return path;
}
