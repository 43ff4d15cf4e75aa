/*
 * Builds a bottom sheet in which a product's photos are added, removed and saved. The list lives
 * in a ProductImagesVitrineState; the widgets hold no copy of it. Buttons call the state, and its
 * changed signal runs one rebuild function that empties the grid and fills it again from the
 * state. Messages and the wish to close also come back as signals, so the save button does not
 * close the sheet itself. The first rebuild runs before the sheet opens.
 */
#include "storefront/ui/product_images_vitrine_sheet.h"

#include "catalogue/produit.h"
#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "storefront/product_images_vitrine_state.h"
#include "ui/bottom_sheet.h"
#include "ui/clear_layout.h"
#include "ui/heading_kit.h"
#include "ui/icons.h"
#include "ui/make_form.h"
#include "ui/primary_button.h"
#include "ui/theme.h"
#include "ui/toast_layer.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Side of a square tile in pixels; the photo tile, the thumbnail asked for, the add tile and the
// offsets of the overlaid widgets all follow it.
constexpr int kImagesTile = 104;
}

namespace ProductImagesVitrineSheet {

BottomSheet* show(const StorefrontUiSources& sources, const Produit& product, std::function<void(const docdb::Map&)> onSaved, QWidget* host) {
    auto* sheet = new BottomSheet(host, 0.72);
    sheet->setObjectName(QStringLiteral("productImagesSheet"));
    sheet->setMaxPanelWidth(600);
    auto* state = new ProductImagesVitrineState(sources.session, sources.guard, sources.db, sources.files, sources.picker, product,
                                                std::move(onSaved), sheet);
    // Bound here because the handler runs long after sources may be gone; the toast center itself
    // has to outlive the sheet.
    ToastCenter& toasts = sources.toasts;
    QObject::connect(state, &ProductImagesVitrineState::toast, sheet, [&toasts](bool ok, const QString& m, const QString& t) {
        if (ok) MakeForm::successMessage(toasts, m, t);
        else MakeForm::errorMessage(toasts, m, t);
    });
    QObject::connect(state, &ProductImagesVitrineState::closeRequested, sheet, [sheet] { sheet->close(); });
    // Qt emits destroyed before it deletes an object's children, so a state owned by the sheet can
    // still be called here. As the state is also the context, the call is dropped if it went
    // first.
    QObject::connect(sheet, &QObject::destroyed, state, [state] { state->close(); });
    ProduitImageLoader& images = sources.images;

    QVBoxLayout* pl = sheet->panelLayout();
    pl->addWidget(HeadingKit::sheetHandle());
    pl->addWidget(HeadingKit::sheetHeader(QStringLiteral("image"), product.nom, T("storefront_images_title"), [sheet] { sheet->close(); }));
    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(20, 8, 20, 8);
    QLabel* subtitle = HeadingKit::label(trParams(QStringLiteral("storefront_images_subtitle"), {{QStringLiteral("max"), QString::number(ProductImagesVitrineState::maxImages())}}),
                                         HeadingKit::body(Theme::slate, 13, 500), body);
    subtitle->setWordWrap(true);
    bl->addWidget(subtitle);
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    bl->addLayout(grid);
    bl->addStretch(1);
    pl->addWidget(body, 1);
    auto* save = PrimaryButton::make(T("save"), [state] { state->save(); }, true);
    save->setObjectName(QStringLiteral("productImagesSave"));
    auto* foot = new QWidget;
    auto* fl = new QHBoxLayout(foot);
    fl->setContentsMargins(20, 8, 20, 16);
    fl->addWidget(save);
    pl->addWidget(foot);

    // Shared so that the changed connection keeps the function alive after show returns.
    auto rebuild = std::make_shared<std::function<void()>>();
    *rebuild = [=, &images] {
        clearLayout(grid);
        const QStringList list = state->images();
        for (int i = 0; i < list.size(); ++i) {
            auto* tile = new QLabel;
            tile->setObjectName(QStringLiteral("productImageTile"));
            tile->setFixedSize(kImagesTile, kImagesTile);
            Theme::setLook(tile, "card");
            tile->setAlignment(Qt::AlignCenter);
            // Without a cached thumbnail the tile shows the icon. Otherwise the picture is scaled
            // to cover the tile and the label cuts the overflow: 200 by 100 becomes 208 by 104,
            // centred.
            if (const QImage* img = images.cachedThumbnail(list[i], kImagesTile))
                tile->setPixmap(QPixmap::fromImage(img->scaled(tile->size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
            else
                tile->setPixmap(Icons::icon(QStringLiteral("image"), Theme::slate, 32).pixmap(32, 32));
            auto* remove = new QToolButton(tile);
            remove->setIcon(Icons::icon(QStringLiteral("close"), Theme::errorRed, 16));
            remove->setToolTip(T("delete"));
            remove->setEnabled(!state->uploading());
            remove->move(kImagesTile - 26, 2);
            // The index belongs to this build of the grid; the rebuild after a change hands out
            // fresh ones.
            QObject::connect(remove, &QToolButton::clicked, tile, [state, i] { state->removeAt(i); });
            if (i == 0) {
                QLabel* primary = HeadingKit::label(T("storefront_images_primary"), HeadingKit::body(Theme::onBrand, 11, 700), tile);
                primary->setObjectName(QStringLiteral("productImagePrimary"));
                Theme::setLook(primary, "badge");
                // No layout manages the badge, so it must take its text's size before its height
                // can place it at the bottom.
                primary->adjustSize();
                primary->move(4, kImagesTile - primary->height() - 4);
            }
            grid->addWidget(tile, i / 3, i % 3);
        }
        if (state->addShown()) {
            // The icon over the label, so the label keeps the tile's width.
            auto* addTile = new QToolButton;
            addTile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            addTile->setIcon(Icons::icon(QStringLiteral("photo_camera"), Theme::brand, 24));
            addTile->setIconSize(QSize(24, 24));
            addTile->setText(state->uploading() ? T("loading") : T("storefront_images_add"));
            addTile->setObjectName(QStringLiteral("productImagesAdd"));
            addTile->setFixedSize(kImagesTile, kImagesTile);
            Theme::setLook(addTile, "outlined");
            addTile->setEnabled(!state->uploading());
            QObject::connect(addTile, &QToolButton::clicked, addTile, [state] {
                runInBackground(state->pickFromGallery(), logBackgroundFailure(QStringLiteral("storefront photos pick")));
            });
            // The add tile takes the cell after the last photo: two photos put it at row 0, column
            // 2, three at row 1, column 0.
            grid->addWidget(addTile, int(list.size()) / 3, int(list.size()) % 3);
        }
        // Saving, like adding and removing, is off while an upload runs.
        save->setEnabled(!state->uploading());
    };
    QObject::connect(state, &ProductImagesVitrineState::changed, sheet, [rebuild] { (*rebuild)(); });
    (*rebuild)();
    sheet->open();
    return sheet;
}

}  // namespace ProductImagesVitrineSheet
