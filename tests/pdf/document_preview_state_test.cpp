#include "pdf/document_preview_state.h"
#include "support/fake_share_seams.h"
#include "support/file_modes.h"
#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using Kind = pdf::DocumentPreviewState::Outcome::Kind;

class DocumentPreviewStateTest : public ::testing::Test {
protected:
    QTemporaryDir docs;
    RecordingBrowserLauncher browser;
    std::optional<QString> chosen;  // the save dialog's answer
    QStringList suggested;
    int printed = 0;
    bool printer = true;
    void SetUp() override { DorvikPrinting::setDocumentsFolder(docs.path()); }
    void TearDown() override { DorvikPrinting::setDocumentsFolder({}); }

    pdf::DocumentPorts ports(QString whatsapp = QStringLiteral("https://wa.me/")) {
        pdf::DocumentPorts p;
        p.chooseSavePath = [this](QString s) -> QCoro::Task<std::optional<QString>> {
            suggested << s;
            std::optional<QString> answer = chosen;  // a copy: the task takes what it returns
            co_return answer;
        };
        p.browser = &browser;
        p.whatsappClickToChatUrl = std::move(whatsapp);
        p.hasPrinter = [this] { return printer; };
        p.print = [this](QByteArray, QString, pdf::PageFormat, bool) -> QCoro::Task<void> {
            ++printed;
            co_return;
        };
        return p;
    }
    std::unique_ptr<pdf::DocumentPreviewState> order(pdf::DocumentPorts p) {
        return std::make_unique<pdf::DocumentPreviewState>(
            pdf::DocumentPreviewState::Document{"%PDF-1.4 bon", "bon_commande_BC000042.pdf", {"Bon de commande BC000042", "Veuillez trouver ci-joint le bon de commande BC000042.", "Bon de commande BC000042"}},
            std::move(p));
    }
    QByteArray read(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

}  // namespace

// The save dialog starts in the documents folder with the document's own name; what it writes
// only its owner reads, whatever the umask, and the person is told where it went.
TEST_F(DocumentPreviewStateTest, SaveOffersTheDocumentsOwnNameAndWritesItOwnerOnly) {
    ScopedUmask wide(022);
    auto s = order(ports());
    chosen = QDir(docs.path()).filePath("mon bon.pdf");
    const auto saved = await(s->save());
    ASSERT_EQ(suggested, QStringList{QDir(docs.path()).filePath("bon_commande_BC000042.pdf")});
    EXPECT_EQ(saved.kind, Kind::done);
    EXPECT_EQ(saved.message, QStringLiteral("Document enregistré : %1").arg(QDir::toNativeSeparators(*chosen)));
    EXPECT_EQ(read(*chosen), "%PDF-1.4 bon");
    EXPECT_EQ(fileModeOf(*chosen), 0600);

    chosen.reset();  // cancelled: nothing said, nothing written
    EXPECT_EQ(await(s->save()).kind, Kind::none);
    chosen = QDir(docs.path()).filePath("missing/folder/x.pdf");
    EXPECT_EQ(await(s->save()).kind, Kind::failed);
}

// E-mail and WhatsApp carry the words that go with the order; the file waits in the documents
// folder under a name of its own, an earlier one kept.
TEST_F(DocumentPreviewStateTest, SharingComposesTheOrdersSubjectAndTextForEachChannel) {
    auto s = order(ports());
    const auto mailed = await(s->share(pdf::ShareChannel::email));
    ASSERT_EQ(browser.opened.size(), 1u);
    const QUrl mail = browser.opened[0];
    EXPECT_EQ(mail.scheme(), "mailto");
    const QUrlQuery q(mail);
    EXPECT_EQ(q.queryItemValue("subject", QUrl::FullyDecoded), "Bon de commande BC000042");
    EXPECT_EQ(q.queryItemValue("body", QUrl::FullyDecoded), "Veuillez trouver ci-joint le bon de commande BC000042.");
    EXPECT_EQ(mailed.kind, Kind::done);
    EXPECT_EQ(mailed.path, QDir(docs.path()).filePath("bon_commande_BC000042.pdf"));
    EXPECT_TRUE(mailed.message.contains(QDir::toNativeSeparators(mailed.path)));
    EXPECT_EQ(fileModeOf(mailed.path), 0600);

    const auto chatted = await(s->share(pdf::ShareChannel::whatsapp));
    ASSERT_EQ(browser.opened.size(), 2u);
    const QUrl chat = browser.opened[1];
    EXPECT_EQ(chat.host(), "wa.me");
    EXPECT_EQ(QUrlQuery(chat).queryItemValue("text", QUrl::FullyDecoded), "Bon de commande BC000042");
    EXPECT_EQ(chatted.path, QDir(docs.path()).filePath("bon_commande_BC000042 (2).pdf"));
    EXPECT_EQ(read(mailed.path), "%PDF-1.4 bon");
}

// Where the desktop has no mail client, or WhatsApp has no address, the person is told so and
// where the document is; without a printer, print says so instead of doing nothing.
TEST_F(DocumentPreviewStateTest, AMissingMailClientWhatsappAddressOrPrinterIsSaid) {
    browser.answer = false;
    auto s = order(ports());
    const auto mailed = await(s->share(pdf::ShareChannel::email));
    EXPECT_EQ(mailed.kind, Kind::failed);
    EXPECT_TRUE(mailed.message.startsWith("Aucune messagerie")) << mailed.message.toStdString();
    EXPECT_TRUE(QFile::exists(mailed.path));

    browser.answer = true;
    auto unset = order(ports(QString()));
    const auto chatted = await(unset->share(pdf::ShareChannel::whatsapp));
    EXPECT_EQ(chatted.kind, Kind::failed);
    EXPECT_TRUE(chatted.message.contains("WhatsApp")) << chatted.message.toStdString();
    EXPECT_EQ(browser.opened.size(), 1u) << "no address made of nothing is opened";

    printer = false;
    EXPECT_FALSE(s->canPrint());
    EXPECT_EQ(await(s->print()).kind, Kind::failed);
    printer = true;
    EXPECT_EQ(await(s->print()).kind, Kind::done);
    EXPECT_EQ(printed, 1);
}

// A document without words of its own is shared under its title.
TEST_F(DocumentPreviewStateTest, ADocumentWithoutWordsIsSharedUnderItsTitle) {
    pdf::DocumentPreviewState s({"%PDF", "bulletin_03_2026_Diallo", {}}, ports());
    EXPECT_EQ(s.fileName(), "bulletin_03_2026_Diallo.pdf");
    EXPECT_EQ(s.texts().subject, "bulletin_03_2026_Diallo");
    EXPECT_EQ(s.texts().emailText, "bulletin_03_2026_Diallo");
}
