/*
 * Asks for a link address and turns what was typed into one the legal text can keep. ask() opens
 * the dialog and waits for its result, which has three forms: an invalid variant for cancel, an
 * empty text to take the link off, or a normalised address. confirm() produces the last two, and
 * keeps the dialog open with an error when the address is refused.
 */
#include "storefront/ui/site_web_legal_link_dialog.h"

#include "foundation/app_translations.h"
#include "ui/checkout_ui_theme.h"
#include "ui/field_box.h"
#include "ui/heading_kit.h"
#include "ui/theme.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QVBoxLayout>

SiteWebLegalLinkDialog::SiteWebLegalLinkDialog(const QString& current, QWidget* host) : FormDialog(host, 440, 0.7) {
    setObjectName(QStringLiteral("legalLinkDialog"));
    QVBoxLayout* l = cardLayout();
    l->setContentsMargins(20, 20, 20, 16);
    l->setSpacing(12);
    QLabel* title = HeadingKit::label(T("public_website_legal_link_title"), HeadingKit::heading(18), card());
    title->setWordWrap(true);
    l->addWidget(title);
    address_ = new QLineEdit(current, card());
    address_->setObjectName(QStringLiteral("legalLinkAddress"));
    address_->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    FieldLook::decorate(address_, T("public_website_legal_link_url"), QStringLiteral("link"));
    l->addWidget(address_);
    error_ = HeadingKit::label(QString(), HeadingKit::body(), card());
    error_->setObjectName(QStringLiteral("legalLinkError"));
    error_->setWordWrap(true);
    Theme::setTone(error_, Theme::Tone::error);
    error_->hide();
    l->addWidget(error_);
    // Cancel closes with an invalid variant, which ask() turns into nullopt.
    QWidget* actions = CheckoutUiTheme::sheetActions(T("cancel"), [this] { close(QVariant()); }, [this] { confirm(); },
                                                     T("public_website_legal_link_apply"), {.compact = true});
    actions->layout()->setContentsMargins(0, 0, 0, 0);
    l->addWidget(actions);
    // Enter takes the same path as the apply button, checks included.
    connect(address_, &QLineEdit::returnPressed, this, [this] { confirm(); });
    address_->setFocus();
}

QString SiteWebLegalLinkDialog::normalizedAddress(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty() || t.contains(QLatin1Char(' '))) return QString();
    const QString low = t.toLower();
    // The scheme is compared in lower case, but the address is returned as typed, since paths can
    // be case-sensitive.
    if (low.startsWith(QLatin1String("https://")) || low.startsWith(QLatin1String("http://")) ||
        low.startsWith(QLatin1String("mailto:")))
        return t;
    if (low.contains(QLatin1Char(':'))) return QString();  // another scheme, which the stored text drops
    // Must come before the test for a dot: a mail address usually has one too and would become a
    // web address.
    if (t.contains(QLatin1Char('@'))) return QStringLiteral("mailto:") + t;
    if (t.contains(QLatin1Char('.'))) return QStringLiteral("https://") + t;
    return QString();
}

void SiteWebLegalLinkDialog::confirm() {
    if (address_->text().trimmed().isEmpty()) {
        // A valid variant with an empty text: the link is to be removed, which ask() must be able
        // to tell from a cancel.
        close(QVariant(QString(QLatin1String(""))));
        return;
    }
    const QString address = normalizedAddress(address_->text());
    // The dialog stays open with the typed text, so that it can be corrected.
    if (address.isEmpty()) {
        error_->setText(T("public_website_legal_link_invalid"));
        error_->show();
        return;
    }
    close(QVariant(address));
}

QCoro::Task<std::optional<QString>> SiteWebLegalLinkDialog::ask(QString current, QWidget* host) {
    auto* dialog = new SiteWebLegalLinkDialog(current, host);
    dialog->open();
    const QVariant answer = co_await dialog->result();
    // Validity is tested, not emptiness, because an empty text is an answer of its own.
    if (!answer.isValid()) co_return std::nullopt;
    co_return answer.toString();
}
