/*
 * Builds the tray popover as one centred column. At the top are a header with the brand mark, the
 * product name and Open Studio, then four layout buttons. Below them come a caption with up to
 * kMaxFavorites favourite rows, and a footer with the shelf and volume counts and the diff button.
 * Each part reads the view model and is refreshed by studioChanged for the property it shows.
 * Every button ends in finish, which emits openStudioRequested only after any change it makes to
 * the model.
 */
#include "VexoTreskApp/Views/Sheets/MenuBarPopover/MenuBarTreskPopoverView.h"

#include <QHBoxLayout>
#include <QResizeEvent>

#include <algorithm>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoBrandMark.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoUnifiedTitlebar.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/QtText.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Sheets/TreskSheetScaffold.h"
#include "VexoTreskApp/Views/Sheets/MenuBarPopover/MenuBarFavoriteRow.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;

namespace {

// Pairs a pane layout with the symbol its button shows.
struct LayoutChoice {
    PaneLayoutMode mode;
    const char* symbol;
};

// The order here is the index into layoutButtons_, whose four slots match these four entries.
constexpr LayoutChoice kLayouts[] = {
    {PaneLayoutMode::single, "rectangle"},
    {PaneLayoutMode::dualHorizontal, "rectangle.split.2x1"},
    {PaneLayoutMode::dualVertical, "rectangle.split.1x2"},
    {PaneLayoutMode::quad, "rectangle.split.2x2"},
};

// A hairline across the column.
QWidget* divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, VexoGlassTokens::borderSubtle());
    line->setPalette(palette);
    return line;
}

} // namespace

MenuBarTreskPopoverView::MenuBarTreskPopoverView(TreskModelSignals& modelSignals, QWidget* parent)
    : QWidget(parent)
    , viewModel_(modelSignals.model())
    , modelSignals_(&modelSignals)
    , ground_(new VexoGroundBackground(VexoProductPalette::deepCobalt, this))
{
    setObjectName(QStringLiteral("menuBarPopover"));
    setPalette(VexoUnifiedTitlebar::darkPalette());
    // The background is not in the layout, so lowering it keeps it behind every widget added
    // later, and resizeEvent sizes it.
    ground_->lower();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);
    // The column stands in the middle of whatever height the host gives.
    column->addStretch(1);

    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    header->addWidget(new VexoBrandMark(20, VexoBrandMarkStyle::app(VexoAppIdentity::vexoTresk), this), 0,
                      Qt::AlignVCenter);
    productName_ = TreskSheetScaffold::textLabel(vexoSystemFont(14, QFont::Bold), Qt::white, this);
    productName_->setObjectName(QStringLiteral("popoverProductName"));
    // The product's name, the same in every language.
    productName_->setText(QStringLiteral("VexoTresk"));
    header->addWidget(productName_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    openStudio_ = TreskSheetScaffold::primaryButton(QString(), this);
    openStudio_->setObjectName(QStringLiteral("OpenStudioButton"));
    connect(openStudio_, &QAbstractButton::clicked, this, [this] { finish(); });
    header->addWidget(openStudio_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    column->addWidget(divider(this));

    auto* layouts = new QHBoxLayout();
    layouts->setSpacing(6);
    for (std::size_t index = 0; index < std::size(kLayouts); ++index) {
        auto* button = new VexoStyledButton(QString(), VexoGlassButtonStyle{false}, this);
        // Names run popoverLayout0 to popoverLayout3, in kLayouts order.
        button->setObjectName(QStringLiteral("popoverLayout%1").arg(index));
        button->setSymbolName(QString::fromLatin1(kLayouts[index].symbol));
        // The accessible name is the symbol name, the same in every language.
        button->setAccessibleName(qs(kLayouts[index].symbol));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const PaneLayoutMode mode = kLayouts[index].mode;
        // Each button captures its own mode by value.
        connect(button, &QAbstractButton::clicked, this, [this, mode] {
            viewModel_.setLayoutMode(mode);
            finish();
        });
        layoutButtons_[index] = button;
        layouts->addWidget(button, 1);
    }
    column->addLayout(layouts);

    caption_ = TreskSheetScaffold::textLabel(vexoSystemFont(9.5, QFont::Bold), VexoGlassTokens::textMuted(), this);
    caption_->setObjectName(QStringLiteral("popoverQuickJump"));
    column->addWidget(caption_);

    // Kept as a member so rebuildFavorites can swap rows in place between the caption and the
    // lower divider.
    favoritesColumn_ = new QVBoxLayout();
    favoritesColumn_->setSpacing(3);
    column->addLayout(favoritesColumn_);

    column->addWidget(divider(this));

    auto* footer = new QHBoxLayout();
    counts_ = TreskSheetScaffold::textLabel(vexoMonospacedFont(10.5), VexoGlassTokens::textSecondary(), this);
    counts_->setObjectName(QStringLiteral("popoverCounts"));
    footer->addWidget(counts_, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    diff_ = new VexoStyledButton(QString(), VexoGlassButtonStyle{false}, this);
    diff_->setObjectName(QStringLiteral("popoverDiff"));
    connect(diff_, &QAbstractButton::clicked, this, [this] {
        viewModel_.openDirectoryDiffSheet();
        finish();
    });
    footer->addWidget(diff_, 0, Qt::AlignVCenter);
    column->addLayout(footer);
    // Together with the stretch at the top, this keeps the column centred vertically.
    column->addStretch(1);

    // The initial fill happens before the connection, so afterwards only changes need handling.
    retranslate();
    showLayout();
    rebuildFavorites();
    showCounts();
    connect(modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        switch (property) {
        case StudioProperty::settings:
            // Settings hold the language, so the words in the counts are rebuilt as well.
            retranslate();
            showCounts();
            break;
        case StudioProperty::layoutMode: showLayout(); break;
        case StudioProperty::favorites: rebuildFavorites(); break;
        case StudioProperty::shelfURLs:
        case StudioProperty::mountedVolumes: showCounts(); break;
        default: break;
        }
    });
}

void MenuBarTreskPopoverView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The background follows the widget's full rect on every resize.
    ground_->setGeometry(rect());
}

void MenuBarTreskPopoverView::retranslate()
{
    // The language is read from settings on each call, so a switch takes effect on the next
    // settings change.
    const VexoLanguage language = viewModel_.settings->language;
    const auto text = [language](const char* en, const char* tr) { return qs(vexoText(en, tr, language)); };
    openStudio_->setText(text("Open Studio", "Stüdyoyu Aç"));
    caption_->setText(text("QUICK JUMP", "HIZLI ERİŞİM"));
    diff_->setText(text("Diff Panes", "Klasör Diff"));
}

void MenuBarTreskPopoverView::showLayout()
{
    for (std::size_t index = 0; index < std::size(kLayouts); ++index) {
        // The button whose mode equals the model's layout gets the style flag true, and the others
        // get false.
        layoutButtons_[index]->setButtonStyle(VexoGlassButtonStyle{kLayouts[index].mode == *viewModel_.layoutMode});
    }
}

void MenuBarTreskPopoverView::rebuildFavorites()
{
    for (MenuBarFavoriteRow* row : favoriteRows_) {
        favoritesColumn_->removeWidget(row);
        // deleteLater rather than delete lets a row be dropped even while its own click is being
        // handled.
        row->deleteLater();
    }
    favoriteRows_.clear();
    const std::vector<FavoritePlace>& favorites = viewModel_.favorites.get();
    // Only the first kMaxFavorites are shown: with nine favourites, six rows are made and the rest
    // cannot be reached from here.
    const std::size_t shown = std::min(favorites.size(), kMaxFavorites);
    for (std::size_t index = 0; index < shown; ++index) {
        const FavoritePlace& favorite = favorites[index];
        auto* row = new MenuBarFavoriteRow(qs(favorite.name()), qs(favorite.symbolName()), this);
        row->setObjectName(qs("popoverFavorite-" + favorite.id()));
        // The id is captured by value, and jumpTo finds the favourite by it when the row is
        // clicked.
        connect(row, &QAbstractButton::clicked, this, [this, id = favorite.id()] { jumpTo(id); });
        favoriteRows_.push_back(row);
        favoritesColumn_->addWidget(row);
    }
}

void MenuBarTreskPopoverView::showCounts()
{
    const VexoLanguage language = viewModel_.settings->language;
    // Plain decimal counts, no grouping.
    counts_->setText(qs(vexoText("Shelf", "Raf", language)) + QStringLiteral(": ")
                     + QString::number(viewModel_.shelfURLs->size()) + QStringLiteral(" · ")
                     + qs(vexoText("Volumes", "Diskler", language)) + QStringLiteral(": ")
                     + QString::number(viewModel_.mountedVolumes->size()));
}

void MenuBarTreskPopoverView::jumpTo(const std::string& favoriteID)
{
    // By identity, not by place: the list may have changed since the row was made.
    const std::vector<FavoritePlace>& favorites = viewModel_.favorites.get();
    const auto found = std::find_if(favorites.begin(), favorites.end(),
                                    [&favoriteID](const FavoritePlace& favorite) { return favorite.id() == favoriteID; });
    if (found == favorites.end()) {
        // finish is not called, so the popover stays open when the favourite is gone.
        return;
    }
    // Copied: navigating may change the model's lists.
    const std::string path = found->path();
    // Not tested for existence: a folder gone since is the pane's to show.
    viewModel_.activePane().navigate(VirtualLocation::local(path), true);
    // Navigation comes first, then the recent path and the live tile, then the popover closes.
    viewModel_.recordRecentPath(path);
    viewModel_.publishLiveTile();
    finish();
}

// The single exit of every action, so the host closes the popup and brings the studio forward in
// one place.
void MenuBarTreskPopoverView::finish() { emit openStudioRequested(); }

} // namespace vexo::app
