/*
 * Builds the all-models disclosure: a glass search row, a flow of filter chips, a list view fed by
 * VexoAIModelListModel and painted by VexoAIModelRowDelegate, and a label for when nothing is left
 * to show. User input does not change the widgets directly. Typing, clearing, chip clicks and the
 * disclosure toggle write to the shared UI state, and the next sync() reads that state back into
 * the field, the chips, the model's filter and the expansion. Row clicks leave through onChoose.
 * Every model reset refits the list's height, and the delegate judges selection against config_,
 * which sync() replaces before it repaints.
 */
#include "VexoKitUI/UI/Internal/VexoAIAllModelsSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoFlowLayout.h"
#include "VexoKitUI/Design/VexoFocusCue.h"
#include "VexoKitUI/UI/Internal/VexoAIModelListModel.h"
#include "VexoKitUI/UI/Internal/VexoAIModelRowDelegate.h"
#include "VexoKitUI/UI/Internal/VexoAIModelSelection.h"
#include "VexoKitUI/UI/Internal/VexoAISettingsCardParts.h"
#include "VexoKitUI/UI/Internal/VexoAIUnifiedSettingsUIState.h"
#include "VexoKitUI/UI/Internal/VexoCreditsViewParts.h"

using namespace VexoCreditsViewParts;

// One filter chip: filled with the accent while selected, a bordered glass capsule otherwise.
class VexoAIAllModelsSection::ChipButton : public QAbstractButton {
public:
    // Each category's chip gets its own object name from the category's raw value. Strong focus
    // and the focus cue let the keyboard reach the chip and mark it.
    ChipButton(VexoAIModelFilterCategory category, const QColor& accent, QWidget* parent)
        : QAbstractButton(parent), category_(category), accent_(accent)
    {
        setObjectName(QString::fromStdString("chip-" + VexoAIModelFilterCategories::rawValue(category)));
        setFocusPolicy(Qt::StrongFocus);
        VexoFocusCue::track(this);
    }
    VexoAIModelFilterCategory category() const { return category_; }
    bool isChosen() const { return chosen_; }
    // Only a real change relayouts and repaints. The chosen state switches the font between
    // DemiBold and Medium, which changes the width sizeHint reports, so updateGeometry is needed
    // as well as update.
    void setChosen(bool chosen)
    {
        if (chosen != chosen_) {
            chosen_ = chosen;
            updateGeometry();
            update();
        }
    }
    // The text width is rounded up and gets 20 pixels of padding; the line height gets 9. For
    // example, a label 41.3 wide and 13.2 high gives a hint of 62 by 23.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(labelFont());
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 20,
                static_cast<int>(std::ceil(metrics.height() + 9))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        // A radius of half the height turns both ends into full semicircles, which makes the shape
        // a capsule.
        const double radius = bounds.height() / 2;
        painter.fillPath(vexoContinuousRoundedRect(bounds, radius), chosen_ ? accent_ : VexoGlassTokens::surface2());
        // Only an unchosen chip gets a border; the accent fill alone outlines a chosen one.
        if (!chosen_) {
            VexoAISettingsCardParts::strokeInside(painter, bounds, radius, VexoGlassTokens::borderSubtle());
        }
        painter.setFont(labelFont());
        // A chosen chip draws near-black text so it stands out on the accent fill.
        painter.setPen(chosen_ ? QColor::fromRgbF(0, 0, 0, 0.9f) : VexoGlassTokens::textPrimary());
        painter.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine, text());
        if (VexoFocusCue::showsRing(this)) {
            VexoFocusCue::paintRing(painter, vexoInsideBorderPath(bounds, radius, VexoFocusCue::ringWidth));
        }
    }

private:
    QFont labelFont() const { return vexoSystemFont(11, chosen_ ? QFont::DemiBold : QFont::Medium); }

    VexoAIModelFilterCategory category_;
    QColor accent_;
    bool chosen_ = false;
};

// The search row's glass ground.
class VexoAIAllModelsSection::SearchBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        painter.fillPath(vexoContinuousRoundedRect(bounds, 9), VexoGlassTokens::surface2());
        VexoAISettingsCardParts::strokeInside(painter, bounds, 9, VexoGlassTokens::borderSubtle());
    }
};

// Lays its rows out again at a new width: a row's height follows its wrapped summary and chips.
class VexoAIAllModelsSection::ModelList : public QListView {
public:
    ModelList(VexoAIModelRowDelegate* delegate, QWidget* parent) : QListView(parent), delegate_(delegate) {}

protected:
    // Only a width change makes the list lay its rows out again. The delegate gets the new
    // viewport width before the base handler runs, and a delayed items layout then asks every row
    // for its size again. A resize that changes only the height, such as the one setFixedHeight
    // causes, takes the plain path and measures no row.
    void resizeEvent(QResizeEvent* event) override
    {
        const int width = viewport()->width();
        if (width != laidOutWidth_) {
            laidOutWidth_ = width;
            delegate_->setLayoutWidth(width);
            QListView::resizeEvent(event);
            scheduleDelayedItemsLayout();
            return;
        }
        QListView::resizeEvent(event);
    }

private:
    VexoAIModelRowDelegate* delegate_;
    // A viewport width can never be -1, so the first resize always counts as a change.
    int laidOutWidth_ = -1;
};

VexoAIAllModelsSection::VexoAIAllModelsSection(const QColor& accentColor, VexoAIUnifiedSettingsUIState* uiState,
                                               QWidget* parent)
    : QWidget(parent), accentColor_(accentColor), uiState_(uiState)
{
    // content is made without a parent and is handed to the disclosure card at the end of the
    // constructor.
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);

    auto* search = new SearchBox(content);
    search->setObjectName("searchBox");
    auto* searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(10, 7, 10, 7);
    searchRow->setSpacing(6);
    searchRow->addWidget(symbolLabel("magnifyingglass", 12, VexoGlassTokens::textMuted(), search), 0, Qt::AlignVCenter);
    searchField_ = new QLineEdit(search);
    searchField_->setObjectName("searchField");
    searchField_->setFrame(false);
    searchField_->setFont(vexoSystemFont(12));
    searchField_->setTextMargins(0, 0, 0, 0);
    searchField_->setAttribute(Qt::WA_MacShowFocusRect, false);
    {
        QPalette palette = searchField_->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, VexoGlassTokens::textPrimary());
        palette.setColor(QPalette::PlaceholderText, VexoGlassTokens::textMuted());
        searchField_->setPalette(palette);
    }
    searchRow->addWidget(searchField_, 1, Qt::AlignVCenter);
    // The clear button stays hidden until sync() finds a non-empty query.
    clearButton_ = new VexoPlainRowButton(search);
    clearButton_->setObjectName("clearSearch");
    auto* clearLayout = new QHBoxLayout(clearButton_);
    clearLayout->setContentsMargins(0, 0, 0, 0);
    auto* clearSymbol = symbolLabel("xmark.circle.fill", 12, VexoGlassTokens::textMuted(), clearButton_);
    clearLayout->addWidget(clearSymbol);
    passClicksThrough({clearSymbol});
    clearButton_->hide();
    searchRow->addWidget(clearButton_, 0, Qt::AlignVCenter);
    stack->addWidget(search);
    // textEdited fires only for the user's edits and not for setText, so sync() can write the
    // query back without looping.
    connect(searchField_, &QLineEdit::textEdited, this, [this](const QString& text) { uiState_->setSearchQuery(text); });
    // Clearing also goes through the UI state; the field itself empties on the next sync().
    connect(clearButton_, &QAbstractButton::clicked, this, [this] { uiState_->setSearchQuery(QString()); });

    auto* chipStrip = new QWidget(content);
    chipStrip->setObjectName("filterChips");
    auto* flow = new VexoFlowLayout(6, 6, chipStrip);
    for (const auto category : VexoAIModelFilterCategories::allCases()) {
        auto* chip = new ChipButton(category, accentColor_, chipStrip);
        flow->addWidget(chip);
        chips_.push_back(chip);
        // The chip only names its category to the UI state; which chip looks chosen is decided in
        // sync().
        connect(chip, &QAbstractButton::clicked, this, [this, category] { uiState_->setSelectedCategory(category); });
    }
    stack->addWidget(chipStrip);

    model_ = new VexoAIModelListModel(this);
    // The delegate checks selection against config_ at paint time, so a new config needs only a
    // repaint and not new rows.
    delegate_ = new VexoAIModelRowDelegate(
        accentColor_, [this](const VexoUnifiedModelRowItem& row) { return VexoAIModelSelection::isRowSelected(row, config_); },
        this);
    list_ = new ModelList(delegate_, content);
    list_->setObjectName("modelList");
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setUniformItemSizes(false);
    // Batched mode lays the items out in blocks of 64, which keeps a long list responsive while it
    // is laid out.
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(64);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    list_->setAttribute(Qt::WA_TranslucentBackground);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    stack->addWidget(list_);
    // With NoSelection, a click changes nothing in the view; the clicked row number is looked up
    // in the model and handed to onChoose.
    connect(list_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && onChoose) {
            onChoose(model_->rowAt(index.row()));
        }
    });
    // Every model reset refits the list's height to the rows it now holds.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { fitListHeight(); });

    emptyText_ = plainLabel(vexoSystemFont(11.5), VexoGlassTokens::textMuted(), content);
    emptyText_->setObjectName("emptyText");
    emptyText_->setContentsMargins(0, 12, 0, 12);
    emptyText_->setWordWrap(true);
    stack->addWidget(emptyText_);

    disclosure_ = new VexoAIDisclosureCard(content, this);
    // The toggle only flips the UI state; the card opens or closes on the next sync().
    disclosure_->onToggle = [this] { uiState_->setShowAllModels(!uiState_->showAllModels()); };
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(disclosure_);
}

VexoAIAllModelsSection::~VexoAIAllModelsSection() = default;

QListView* VexoAIAllModelsSection::list() const { return list_; }

void VexoAIAllModelsSection::fitListHeight()
{
    // Only the rows that fit are measured: a long list stops at the highest height.
    const int width = std::max(list_->viewport()->width(), 10);
    // The width is held at least 10, so a viewport that has not been laid out yet still gives row
    // heights.
    int total = 0;
    for (int row = 0; row < model_->rowCount() && total <= kMaximumListHeight; ++row) {
        total += VexoAIModelRowDelegate::itemHeight(*model_, row, width);
    }
    // For example, three rows of 48 sum to 144, which is raised to 160. The loop stops once the
    // sum passes 260, and the height is then held at 260 while the remaining rows scroll.
    list_->setFixedHeight(std::clamp(total, kMinimumListHeight, kMaximumListHeight));
}

void VexoAIAllModelsSection::sync(const std::vector<VexoUnifiedModelRowItem>& rows, bool rowsChanged,
                                  const VexoAIConfig& config, VexoLanguage language)
{
    const auto t = [language](std::string_view en, std::string_view tr) { return text(en, tr, language); };
    // The comparison is made before config_ is replaced; it decides whether the selection marks
    // need a repaint.
    const bool configChanged = !(config == config_);
    config_ = config;
    if (rowsChanged) {
        model_->setRows(rows, language);
    }
    // The filter is set on every sync, whether or not the rows are new, from the category and
    // query in the UI state.
    model_->setFilter(uiState_->selectedCategory(), uiState_->searchQuery());

    const QString count = QString::number(rows.size());
    // The count of every row, also while a filter hides some.
    disclosure_->setTitle(t("Browse & search all models (", "Tüm modelleri gör ve ara (") + count
                          + t(" models)", " model)"));
    // The expansion mirrors the UI state on every sync.
    disclosure_->setExpanded(uiState_->showAllModels());

    // Only a different text is set: the field keeps its cursor and selection while the user types.
    if (searchField_->text() != uiState_->searchQuery()) {
        searchField_->setText(uiState_->searchQuery());
    }
    searchField_->setPlaceholderText(t("Search models (ChatGPT, Claude, Gemini, free…)",
                                       "Model ara (ChatGPT, Claude, Gemini, ücretsiz…)"));
    // The clear button shows only while there is a query to clear.
    clearButton_->setVisible(!uiState_->searchQuery().isEmpty());
    for (auto* chip : chips_) {
        chip->setText(QString::fromStdString(VexoAIModelFilterCategories::title(chip->category(), language)));
        // Titles are set again on each sync because the language can change. A chip is shown as
        // chosen only when its category equals the UI state's category.
        chip->setChosen(chip->category() == uiState_->selectedCategory());
    }
    // This uses the model's row count and not rows.size(). When the model has no row to show, the
    // message takes the list's place.
    const bool empty = model_->rowCount() == 0;
    list_->setVisible(!empty);
    emptyText_->setVisible(empty);
    emptyText_->setText(t("No models match this filter.", "Bu filtreyle eşleşen model bulunamadı."));
    if (configChanged) {
        // Only the viewport repaints, and the delegate reads the new config_ as it does.
        list_->viewport()->update();
    }
    // What was shown or hidden inside changes this section's height: the card must ask again.
    VexoAISettingsCardParts::refreshGeometryUpTo(disclosure_->content(), this);
}
