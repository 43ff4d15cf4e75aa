/*
 * Copies whole categories or single products from one shop to another shop of the enterprise.
 * Three query models feed the destination box, the category list and the products of the open
 * category. Ticks are not stored in the models: the lists read them from selection_ while
 * painting, so a change goes into selection_ first and then through refresh(). Copy checks
 * destination and selection, then runs the service in the background; success emits copied(),
 * which closes the sheet, while failure leaves the view and its selection as they were.
 */
#include "shop_admin/ui/produit_copy_view.h"

#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/query_list_model.h"
#include "shop_admin/ui/settings_sheet_frame.h"
#include "ui/bottom_sheet.h"
#include "ui/checkout_ui_theme.h"
#include "ui/field_box.h"
#include "ui/heading_kit.h"
#include "ui/make_form.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kCheckArea = 44;  // the row's left part that ticks; the rest opens the category
constexpr int kRowHeight = 40;

QListView* listOf(QueryListModel* model, const QString& name) {
    auto* view = new QListView;
    view->setObjectName(name);
    view->setModel(model);
    view->setUniformItemSizes(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The height stays between 120 and 240 pixels (40 times 3 and 40 times 6); a longer list
    // scrolls inside.
    view->setMinimumHeight(kRowHeight * 3);
    view->setMaximumHeight(kRowHeight * 6);
    return view;
}

QString nameOf(const docdb::DocumentSnapshot& d) { return d.data().value(ProduitKeys::nom).toString(); }
}  // namespace

ProduitCopyView::ProduitCopyView(const ProduitCopyService& service, ToastCenter& toasts, Boutique source, QWidget* parent)
    : QWidget(parent), service_(service), toasts_(toasts), source_(std::move(source)) {
    setObjectName(QStringLiteral("produitCopyView"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);

    // The destination: the enterprise's other shops, live.
    shops_ = std::make_unique<QueryListModel>(service_.destinations(source_), [](const docdb::DocumentSnapshot& d, int role) -> QVariant {
        if (role == Qt::DisplayRole) return d.data().value(BoutiqueKeys::nom).toString();
        return {};
    });
    const Boutique src = source_;
    // A second test on each document, with a copied source so the lambda does not lean on the
    // view. The combo's index is a row of this model, which runCopy relies on.
    shops_->setLocalTest([src](const docdb::DocumentSnapshot& d) { return ProduitCopyService::isDestination(src, d.id(), d.data()); });
    destination_ = new QComboBox;
    destination_->setObjectName(QStringLiteral("boutique_destination"));
    destination_->setModel(shops_.get());
    destination_->setPlaceholderText(T("select_destination_shop"));
    // Starts with no shop chosen; runCopy refuses to go on while the index is -1.
    destination_->setCurrentIndex(-1);
    l->addWidget(new FieldBox(T("select_destination_shop"), destination_, FieldBox::Look::Module));
    destinationError_ = SettingsSheetFrame::errorLine(this);
    l->addWidget(destinationError_);
    // activated comes from a user's choice, not from setCurrentIndex, so the error line goes away
    // when a shop is picked.
    connect(destination_, &QComboBox::activated, this, [this] { destinationError_->hide(); });

    // The source's categories, each ticked whole or opened to its products.
    categories_ = std::make_unique<QueryListModel>(service_.categories(source_), [this](const docdb::DocumentSnapshot& d, int role) -> QVariant {
        if (role == Qt::DisplayRole) return nameOf(d);
        if (role == Qt::CheckStateRole) return selection_.isWhole(d.id()) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::FontRole && d.id() == openCategory_) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    });
    allCategories_ = new QCheckBox(T("select_all_categories"));
    allCategories_->setObjectName(QStringLiteral("selectAllCategories"));
    // clicked, unlike toggled, is not emitted by setChecked, so refresh() can set the box without
    // running this handler again.
    connect(allCategories_, &QCheckBox::clicked, this, [this](bool on) { setAllCategories(on); });
    l->addWidget(allCategories_);
    l->addWidget(SettingsSheetFrame::heading(T("category_list")));
    categoryList_ = listOf(categories_.get(), QStringLiteral("copyCategories"));
    // The signal gives the row but not the place, so the cursor position is mapped into the
    // viewport: at x 30 the click ticks the category, at x 44 it opens it.
    connect(categoryList_, &QListView::clicked, this, [this](const QModelIndex& i) {
        if (categoryList_->viewport()->mapFromGlobal(QCursor::pos()).x() < kCheckArea) toggleCategory(i.row());
        else openCategory(i.row());
    });
    l->addWidget(categoryList_);

    productsTitle_ = SettingsSheetFrame::hint(T("copy_open_category_hint"));
    productsTitle_->setObjectName(QStringLiteral("copyProductsTitle"));
    l->addWidget(productsTitle_);
    allProducts_ = new QCheckBox(T("select_all_products"));
    allProducts_->setObjectName(QStringLiteral("selectAllProducts"));
    allProducts_->hide();
    connect(allProducts_, &QCheckBox::clicked, this, [this](bool on) { setAllProducts(on); });
    l->addWidget(allProducts_);
    // Made at the first openCategory call; until then refresh() has to skip it.
    productList_ = nullptr;

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(T("cancel"));
    cancel->setObjectName(QStringLiteral("copyCancel"));
    Theme::setTextColor(cancel, Theme::errorRed);
    cancel->setFlat(true);
    // Closes the nearest enclosing BottomSheet; outside one, the button does nothing.
    connect(cancel, &QPushButton::clicked, this, [this] {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* s = qobject_cast<BottomSheet*>(w)) return s->close();
    });
    auto* copy = new QPushButton(T("copy"));
    copy->setObjectName(QStringLiteral("copyRun"));
    Theme::setLook(copy, "primary");
    connect(copy, &QPushButton::clicked, this, [this] { runCopy(); });
    actions->addWidget(cancel);
    actions->addWidget(copy);
    l->addLayout(actions);
}

ProduitCopyView::~ProduitCopyView() = default;

// Covers the rows the live model holds at this moment, so ids that have not arrived yet are not
// included.
QStringList ProduitCopyView::categoryIds() const {
    QStringList ids;
    for (int r = 0; r < categories_->rowCount(); ++r) ids << categories_->document(r).id();
    return ids;
}

// Empty until a category has been opened, then the ids of that category's loaded products.
QStringList ProduitCopyView::productIds() const {
    QStringList ids;
    if (produits_)
        for (int r = 0; r < produits_->rowCount(); ++r) ids << produits_->document(r).id();
    return ids;
}

// Call after a change to selection_ or openCategory_. The models are not told when ticks change,
// so the viewports are repainted by hand.
void ProduitCopyView::refresh() {
    allCategories_->setChecked(selection_.allCategories());
    // Without an open category there is nothing this box could stand for, so it stays unticked.
    allProducts_->setChecked(!openCategory_.isEmpty() && selection_.allProducts(openCategory_));
    categoryList_->viewport()->update();
    if (productList_) productList_->viewport()->update();
}

void ProduitCopyView::toggleCategory(int row) {
    if (row < 0 || row >= categories_->rowCount()) return;
    const QString id = categories_->document(row).id();
    // A category with just some products chosen is not whole, so a click on it selects it whole
    // instead of clearing it.
    selection_.setCategory(id, !selection_.isWhole(id), categoryIds());
    refresh();
}

void ProduitCopyView::openCategory(int row) {
    if (row < 0 || row >= categories_->rowCount()) return;
    openCategory_ = categories_->document(row).id();
    const QString cat = openCategory_;
    // cat is captured by value, so this model keeps ticking for its own category even when
    // openCategory_ moves on.
    auto model = std::make_unique<QueryListModel>(
        service_.produits(source_, cat), [this, cat](const docdb::DocumentSnapshot& d, int role) -> QVariant {
            if (role == Qt::DisplayRole) return nameOf(d);
            if (role == Qt::CheckStateRole)
                return selection_.isWhole(cat) || selection_.isChosen(cat, d.id()) ? Qt::Checked : Qt::Unchecked;
            return {};
        });
    if (!productList_) {
        productList_ = listOf(model.get(), QStringLiteral("copyProducts"));
        connect(productList_, &QListView::clicked, this, [this](const QModelIndex& i) { toggleProduct(i.row()); });
        static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->indexOf(allProducts_) + 1, productList_);
    } else {
        // The view moves to the new model before the assignment to produits_ below destroys the
        // old one.
        productList_->setModel(model.get());
    }
    produits_ = std::move(model);
    productsTitle_->setText(categories_->document(row).data().value(ProduitKeys::nom).toString());
    allProducts_->show();
    refresh();
}

void ProduitCopyView::toggleProduct(int row) {
    // Inside a whole category every product shows ticked, and clicks on single products are
    // ignored.
    if (!produits_ || row < 0 || row >= produits_->rowCount() || selection_.isWhole(openCategory_)) return;
    const QString id = produits_->document(row).id();
    selection_.setProduct(openCategory_, id, !selection_.isChosen(openCategory_, id), productIds());
    refresh();
}

void ProduitCopyView::setAllCategories(bool on) {
    selection_.setAllCategories(categoryIds(), on);
    refresh();
}

void ProduitCopyView::setAllProducts(bool on) {
    if (openCategory_.isEmpty()) return;
    selection_.setAllProducts(openCategory_, productIds(), on);
    refresh();
}

void ProduitCopyView::runCopy() {
    const int i = destination_->currentIndex();
    if (i < 0 || i >= shops_->rowCount()) {
        destinationError_->setText(T("please_select_shop"));
        destinationError_->show();
        return;
    }
    if (selection_.isEmpty()) return MakeForm::errorMessage(toasts_, T("select_at_least_one_item"), T("error"));
    const QString destination = shops_->document(i).id();
    MakeForm::waitWidget(true);
    QPointer<ProduitCopyView> self(this);
    // What the copy needs is passed as parameters and kept in the coroutine frame, so later ticks
    // do not alter a running copy. source, destination and selection are copies; service and
    // toasts still refer to outside objects, which must live until it ends.
    runInBackground(
        [](QPointer<ProduitCopyView> self, const ProduitCopyService* service, ToastCenter& toasts, Boutique source, QString destination,
           ProduitCopySelection selection) -> QCoro::Task<void> {
            QCoro::Task<ProduitCopyService::Outcome> copying = service->copy(source, destination, selection);
            const ProduitCopyService::Outcome out = co_await copying;
            MakeForm::waitWidget(false);
            if (!out.ok) {
                // The sheet stays with its selection.
                MakeForm::errorMessage(toasts, AppTranslations::tr(out.errorKey), T("error"));
                co_return;
            }
            MakeForm::successMessage(toasts, T("copy_success"), T("operation_successful"));
            // The view may be gone by the time the copy ends; the message shows either way, but
            // the signal needs a living sender.
            if (self) emit self->copied();
        }(self, &service_, toasts_, source_, destination, selection_),
        [&toasts = toasts_](std::exception_ptr) {
            // A throw skips the normal lowering of the wait display, hence the call here. The
            // handler holds the ToastCenter itself, not this, so it does not need the view.
            MakeForm::waitWidget(false);
            MakeForm::errorMessage(toasts, T("copy_error"), T("error"));
        });
}

namespace ProduitCopySheet {
BottomSheet* show(const ProduitCopyService& service, ToastCenter& toasts, QWidget* host, const Boutique& source) {
    auto* view = new ProduitCopyView(service, toasts, source);
    // The save callback is left empty, since the view brings its own cancel and copy buttons.
    BottomSheet* sheet = SettingsSheetFrame::show(host, {QStringLiteral("content_copy"), T("copy_categories_products"), QString(),
                                                         view, {}, QStringLiteral("produitCopySheet")});
    QPointer<BottomSheet> guard(sheet);
    // sheet is the connection's context object, so the connection ends when the sheet is
    // destroyed.
    QObject::connect(view, &ProduitCopyView::copied, sheet, [guard] {
        if (guard) guard->close();
    });
    return sheet;
}
}  // namespace ProduitCopySheet
