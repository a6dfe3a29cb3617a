/*
 * Builds the conflict sheet from top to bottom: a scrolling list of comparison cards for at most
 * kMaxCards conflicts, a summary line when there are more, the remember toggle, a two-by-two grid
 * of policy buttons and a cancel button. ConflictDecisionButton paints each policy itself. Its
 * click sends that policy and the toggle's state to the view model's resolvePendingConflict.
 * Cancel only clears the model's pending transfer. Labels are created blank, and retranslate fills
 * them at the end of construction and again on every settings change, finding card labels by
 * object name.
 */
#include "VexoTreskApp/Views/Sheets/ConflictResolution/ConflictResolutionSheetView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/Helpers/QtText.h"
#include "VexoTreskApp/Helpers/TreskIconCache.h"
#include "VexoTreskApp/Helpers/TreskStatusPill.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Sheets/SheetParts.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;

namespace {

// The name of the folder holding `path`.
QString parentFolderName(const std::string& path)
{
    // Takes the last component of the parent path, so "/a/b/c.txt" gives "b".
    return qs(std::filesystem::path(path).parent_path().filename().string());
}

// A path ending in a separator has no filename, so it steps up once first: "/mnt/share/" becomes
// "/mnt/share" and gives "share". The root "/" has no filename even after the step, so the result
// is empty.
QString lastComponent(const std::string& path)
{
    std::filesystem::path folder(path);
    if (!folder.has_filename()) {
        folder = folder.parent_path();
    }
    return qs(folder.filename().string());
}

// A policy's English and Turkish title and subtitle, plus its symbol name. retranslate indexes
// kDecisions by position, so the order of entries must match the order the constructor creates the
// buttons in decisions_.
struct DecisionSpec {
    ConflictPolicy policy;
    const char* titleEn;
    const char* titleTr;
    const char* subtitleEn;
    const char* subtitleTr;
    const char* symbol;
};

// In reading order: two rows of two.
constexpr DecisionSpec kDecisions[] = {
    {ConflictPolicy::overwrite, "Replace in Destination", "Hedeftekilerin Üzerine Yaz", "Overwrite existing items",
     "Mevcut dosyaları değiştirir", "arrow.triangle.2.circlepath.circle.fill"},
    {ConflictPolicy::overwriteIfNewer, "Replace Only if Newer", "Sadece Yeniyse Değiştir",
     "Keep newer destination files", "Hedefteki daha yeni dosyaları korur", "clock.arrow.2.circlepath"},
    {ConflictPolicy::keepBoth, "Keep Both (Rename)", "İkisini de Koru (Adlandır)", "Auto-add (2), (3) suffix",
     "Otomatik (2), (3) eki ekler", "doc.on.doc.fill"},
    {ConflictPolicy::skip, "Skip Conflicting Files", "Çakışanları Atla", "Only transfer non-conflicting items",
     "Yalnızca çakışmayanları aktarır", "forward.end.fill"},
};

// The skip policy, and any policy not listed, falls to the secondary text colour. The other three
// get their own accent.
QColor decisionTint(ConflictPolicy policy)
{
    switch (policy) {
    case ConflictPolicy::overwrite: return TreskVisualStyle::warning();
    case ConflictPolicy::overwriteIfNewer: return TreskVisualStyle::cyanGlow();
    case ConflictPolicy::keepBoth: return TreskVisualStyle::accent();
    default: return VexoGlassTokens::textSecondary();
    }
}

} // namespace

// One policy: symbol, title over subtitle, on a tinted outline; the whole rectangle takes clicks.
class ConflictDecisionButton : public QAbstractButton {
public:
    // Expanding width lets the two buttons of a row share it equally, and the fixed height comes
    // from sizeHint. Qt::TabFocus means a mouse click does not take focus, so the focus ring only
    // appears under keyboard navigation.
    ConflictDecisionButton(ConflictPolicy policy, QString symbol, QColor tint, QWidget* parent)
        : QAbstractButton(parent)
        , policy_(policy)
        , symbol_(std::move(symbol))
        , tint_(std::move(tint))
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

    ConflictPolicy policy() const { return policy_; }
    const QString& subtitle() const { return subtitle_; }
    // The title is stored as the QAbstractButton text, and the subtitle is kept apart because the
    // base class has no slot for it. Both are also set as the accessible name and description.
    // updateGeometry is needed because sizeHint depends on the widths of both strings.
    void setTexts(const QString& title, const QString& subtitle)
    {
        setText(title);
        subtitle_ = subtitle;
        setAccessibleName(title);
        setAccessibleDescription(subtitle);
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const double textHeight =
            QFontMetricsF(titleFont()).height() + kTextSpacing + QFontMetricsF(subtitleFont()).height();
        const double width = 2 * kHorizontalPadding + kSymbolSize + kSpacing
            + std::max(QFontMetricsF(titleFont()).horizontalAdvance(text()),
                       QFontMetricsF(subtitleFont()).horizontalAdvance(subtitle_));
        return {static_cast<int>(std::ceil(width)),
                static_cast<int>(std::ceil(std::max(textHeight, kSymbolSize) + 2 * kVerticalPadding))};
    }
    // A zero minimum width lets the row squeeze the button below its text width. paintEvent then
    // elides the title and subtitle instead of the layout overflowing.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    // Paints the base fill, the pressed overlay and the tinted border, then the symbol and the two
    // text lines, each centred as a block on the vertical middle. The focus ring is drawn last so
    // it covers the thinner border.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        painter.fillPath(vexoContinuousRoundedRect(bounds, kRadius), VexoGlassTokens::surface2());
        // While the button is held down, a 12% wash of the tint is laid over the surface fill.
        if (isDown()) {
            painter.fillPath(vexoContinuousRoundedRect(bounds, kRadius), vexoColorWithOpacity(tint_, 0.12));
        }
        painter.setPen(QPen(vexoColorWithOpacity(tint_, 0.38), 0.9));
        painter.drawPath(vexoInsideBorderPath(bounds, kRadius, 0.9));

        const QImage symbol = VexoSymbols::image(symbol_, kSymbolSize, tint_, devicePixelRatioF());
        const double middle = bounds.height() / 2;
        painter.drawImage(QPointF(kHorizontalPadding, middle - kSymbolSize / 2), symbol);
        const double textLeft = kHorizontalPadding + kSymbolSize + kSpacing;
        // The text gets whatever width remains after the left padding, symbol, gap and right
        // padding. Each line is elided on the right to fit it.
        const double textWidth = bounds.width() - textLeft - kHorizontalPadding;
        const QFontMetricsF titleMetrics(titleFont());
        const QFontMetricsF subtitleMetrics(subtitleFont());
        const double textHeight = titleMetrics.height() + kTextSpacing + subtitleMetrics.height();
        double y = middle - textHeight / 2;
        painter.setFont(titleFont());
        painter.setPen(Qt::white);
        painter.drawText(QRectF(textLeft, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(text(), Qt::ElideRight, textWidth));
        y += titleMetrics.height() + kTextSpacing;
        painter.setFont(subtitleFont());
        painter.setPen(VexoGlassTokens::textSecondary());
        painter.drawText(QRectF(textLeft, y, textWidth, subtitleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         subtitleMetrics.elidedText(subtitle_, Qt::ElideRight, textWidth));
        // The focus ring is drawn at 1.5 px and 0.9 opacity, over the 0.9 px border at 0.38.
        if (hasFocus()) {
            painter.setPen(QPen(vexoColorWithOpacity(tint_, 0.9), 1.5));
            painter.drawPath(vexoInsideBorderPath(bounds, kRadius, 1.5));
        }
    }

private:
    static constexpr double kSymbolSize = 16;
    static constexpr double kSpacing = 9;
    static constexpr double kTextSpacing = 1;
    static constexpr double kHorizontalPadding = 11;
    static constexpr double kVerticalPadding = 8;
    static constexpr double kRadius = 9;
    static QFont titleFont() { return vexoSystemFont(12, QFont::DemiBold); }
    static QFont subtitleFont() { return vexoSystemFont(10); }

    ConflictPolicy policy_;
    QString symbol_;
    QColor tint_;
    QString subtitle_;
};

// Copies only the destination path and the conflict count from `pending`. The conflicts themselves
// are read just here, to build the cards, and are not kept.
ConflictResolutionSheetView::ConflictResolutionSheetView(const vexo::viewmodel::PendingConflictTransfer& pending,
                                                         TreskModelSignals& modelSignals,
                                                         QWidget* parent)
    : TreskSheetScaffold(QSize(kWidth, kHeight), 14, kPadding, parent)
    , destination_(pending.destination)
    , conflictCount_(pending.conflicts.size())
    , viewModel_(modelSignals.model())
    , modelSignals_(&modelSignals)
{
    setObjectName(QStringLiteral("conflictResolutionSheet"));
    title_ = addTitleRow(QStringLiteral("exclamationmark.triangle.fill"), TreskVisualStyle::warning(), 20, true, 10);
    title_.subtitle->setWordWrap(true);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("conflictList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setMaximumHeight(kListMaxHeight);
    scroll->viewport()->setAutoFillBackground(false);
    auto* listContent = new QWidget(scroll);
    listContent->setAutoFillBackground(false);
    auto* list = new QVBoxLayout(listContent);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);
    // With 40 conflicts, shown is 25: 25 cards are built and the other 15 are counted in the
    // summary line.
    const std::size_t shown = std::min(conflictCount_, kMaxCards);
    for (std::size_t index = 0; index < shown; ++index) {
        QWidget* made = conflictComparisonCard(pending.conflicts[index], listContent);
        cards_.push_back(made);
        list->addWidget(made);
    }
    // The summary label exists only when the count exceeds kMaxCards. summaryText and retranslate
    // both test it for null.
    if (conflictCount_ > kMaxCards) {
        summary_ = textLabel(vexoSystemFont(VexoTextStyle::caption), VexoGlassTokens::textMuted(), listContent);
        summary_->setObjectName(QStringLiteral("conflictSummary"));
        summary_->setAlignment(Qt::AlignHCenter);
        summary_->setContentsMargins(0, 4, 0, 0);
        list->addWidget(summary_);
    }
    list->addStretch(1);
    scroll->setWidget(listContent);
    // The scroll area fills the content it takes; the sheet's ground must show through.
    listContent->setAutoFillBackground(false);
    column()->addWidget(scroll, 1);

    remember_ = new QCheckBox(this);
    remember_->setObjectName(QStringLiteral("rememberConflictPolicy"));
    remember_->setFont(vexoSystemFont(VexoTextStyle::caption));
    setLabelColor(remember_, VexoGlassTokens::textSecondary());
    // local_ is freshly default-constructed, so the toggle starts unchecked. From then on every
    // toggle writes straight back into local_, which decide reads.
    remember_->setChecked(local_.rememberChoice);
    connect(remember_, &QCheckBox::toggled, this, [this](bool on) { local_.rememberChoice = on; });
    column()->addWidget(remember_);

    auto* grid = new QVBoxLayout();
    grid->setSpacing(7);
    // Walks kDecisions as row*2+place, giving indices 0, 1, 2, 3 in order. That keeps
    // decisions_[i] paired with kDecisions[i], which retranslate relies on.
    for (int row = 0; row < 2; ++row) {
        auto* line = new QHBoxLayout();
        line->setSpacing(8);
        for (int place = 0; place < 2; ++place) {
            const DecisionSpec& spec = kDecisions[row * 2 + place];
            auto* button = new ConflictDecisionButton(spec.policy, QString::fromUtf8(spec.symbol),
                                                      decisionTint(spec.policy), this);
            // The policy is captured by value, so each button reports its own policy however the
            // loop variable changes.
            connect(button, &QAbstractButton::clicked, this, [this, policy = spec.policy] { decide(policy); });
            decisions_.push_back(button);
            line->addWidget(button, 1);
        }
        grid->addLayout(line);
    }
    column()->addLayout(grid);

    cancel_ = secondaryButton(QString(), this);
    cancel_->setObjectName(QStringLiteral("cancelTransfer"));
    connect(cancel_, &QAbstractButton::clicked, this, [this] { cancelTransfer(); });
    addButtonRow({}, {cancel_}, 8);

    // Texts are filled once before the connection is made. Afterwards only the settings property
    // triggers a retranslate, and every other studio change is ignored.
    retranslate();
    connect(modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (property == StudioProperty::settings) {
            retranslate();
        }
    });
}

ConflictResolutionSheetView::~ConflictResolutionSheetView() = default;

// Linear search over the grid buttons. Returns nullptr for a policy that has no button.
QAbstractButton* ConflictResolutionSheetView::decisionButton(ConflictPolicy policy) const
{
    for (ConflictDecisionButton* button : decisions_) {
        if (button->policy() == policy) {
            return button;
        }
    }
    return nullptr;
}

QString ConflictResolutionSheetView::summaryText() const { return summary_ ? summary_->text() : QString(); }

void ConflictResolutionSheetView::decide(ConflictPolicy policy)
{
    // The model clears the parked transfer first, which ends this presentation.
    viewModel_.resolvePendingConflict(policy, local_.rememberChoice);
}

// Clears the model's parked transfer without calling the resolver, so no policy is applied. This
// class emits no signal of its own here.
void ConflictResolutionSheetView::cancelTransfer() { viewModel_.pendingConflictTransfer = std::nullopt; }

void ConflictResolutionSheetView::retranslate()
{
    // Every label passes both language strings to the view model's text, which returns the one to
    // show.
    const auto text = [this](std::string_view en, std::string_view tr) { return qs(viewModel_.text(en, tr)); };
    title_.title->setText(text("Replace or Skip Files", "Dosyaları Değiştir veya Atla"));
    // Uses lastComponent, so a destination given with a trailing separator still shows its folder
    // name.
    const std::string folder = lastComponent(destination_).toStdString();
    const std::size_t count = conflictCount_;
    title_.subtitle->setText(text(fmt::format("'{}' already contains {} item(s) with the same name.", folder, count),
                                  fmt::format("'{}' klasöründe aynı ada sahip {} öğe zaten var.", folder, count)));
    if (summary_) {
        // summary_ exists only when count exceeds kMaxCards, so this subtraction cannot wrap. For
        // 40 conflicts it gives "+ 15 more".
        const std::size_t more = count - kMaxCards;
        summary_->setText(text(fmt::format("+ {} more conflicting item(s)…", more),
                               fmt::format("+ {} çakışan öğe daha…", more)));
    }
    remember_->setText(
        text("Remember this policy and skip asking next time", "Bu seçimi varsayılan yap ve bir daha sorma"));
    // Relies on decisions_ holding the buttons in kDecisions order, as the constructor built them.
    for (std::size_t index = 0; index < decisions_.size(); ++index) {
        const DecisionSpec& spec = kDecisions[index];
        decisions_[index]->setTexts(text(spec.titleEn, spec.titleTr), text(spec.subtitleEn, spec.subtitleTr));
    }
    cancel_->setText(text("Cancel Transfer", "Aktarımı İptal Et"));
    // Card labels are found by the object names given in sideInfoColumn. A heading's "source"
    // property chooses SOURCE or DESTINATION. "sideFolderWord" is the size label of a directory
    // conflict, which shows the word for folder instead of a byte count.
    for (QWidget* made : cards_) {
        for (auto* heading : made->findChildren<QLabel*>(QStringLiteral("sideHeading"))) {
            const bool source = heading->property("source").toBool();
            heading->setText(source ? text("SOURCE", "KAYNAK") : text("DESTINATION", "HEDEF"));
        }
        for (auto* folderWord : made->findChildren<QLabel*>(QStringLiteral("sideFolderWord"))) {
            folderWord->setText(text("Folder", "Klasör"));
        }
        for (auto* pill : made->findChildren<TreskStatusPill*>(QStringLiteral("newerPill"))) {
            pill->setState(text("Newer", "Daha Yeni"), TreskVisualStyle::success());
        }
    }
}

// Each card has a name row (icon and name) over the two sides joined by an arrow. For the icon, a
// file's extension is taken from the source path without its dot and lowercased, so "Report.PDF"
// looks up "pdf". Directories pass an empty extension.
QWidget* ConflictResolutionSheetView::conflictComparisonCard(const TransferConflictItem& conflict, QWidget* parent)
{
    auto* made = new SheetPanel(VexoGlassTokens::surface1(), 9, VexoGlassTokens::borderSubtle(), 0.8, parent);
    made->setObjectName(QStringLiteral("conflictCard"));
    auto* layout = new QVBoxLayout(made);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);

    auto* nameRow = new QHBoxLayout();
    nameRow->setSpacing(6);
    auto* icon = new QLabel(made);
    const QString path = qs(conflict.sourceURL());
    const QString extension =
        conflict.isDirectory() ? QString() : qs(std::filesystem::path(conflict.sourceURL()).extension().string())
                                                 .mid(1)
                                                 .toLower();
    icon->setPixmap(TreskIconCache::shared()
                        .icon(path, extension, conflict.isDirectory(), false, false)
                        .pixmap(QSize(18, 18), devicePixelRatioF()));
    icon->setFixedSize(18, 18);
    icon->setScaledContents(true);
    nameRow->addWidget(icon);
    // Middle elision keeps both the start and the extension of a long name in view.
    auto* name = new SheetElidedLabel(vexoSystemFont(12.5, QFont::DemiBold), Qt::white, Qt::ElideMiddle, made);
    name->setObjectName(QStringLiteral("conflictName"));
    name->setText(qs(conflict.name()));
    nameRow->addWidget(name, 1);
    layout->addLayout(nameRow);

    auto* comparison = new QHBoxLayout();
    comparison->setSpacing(10);
    comparison->addWidget(sideInfoColumn(true, conflict, made), 1);
    comparison->addWidget(
        symbolLabel(QStringLiteral("arrow.right"), 11, VexoGlassTokens::textMuted(), made), 0, Qt::AlignVCenter);
    comparison->addWidget(sideInfoColumn(false, conflict, made), 1);
    layout->addLayout(comparison);
    return made;
}

// Builds one side of a card. Its heading, folder word and "newer" pill are left without text here,
// and retranslate fills them by object name.
QWidget* ConflictResolutionSheetView::sideInfoColumn(bool source, const TransferConflictItem& conflict,
                                                     QWidget* parent)
{
    auto* side = new SheetPanel(QColor(0, 0, 0, 61), 7, std::nullopt, 0, parent);
    side->setObjectName(source ? QStringLiteral("sourceSide") : QStringLiteral("destinationSide"));
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(7, 7, 7, 7);
    layout->setSpacing(3);

    auto* top = new QHBoxLayout();
    top->setSpacing(5);
    auto* heading = textLabel(vexoSystemFont(9.5, QFont::Bold), VexoGlassTokens::textMuted(), side);
    heading->setObjectName(QStringLiteral("sideHeading"));
    heading->setProperty("source", source);
    top->addWidget(heading);
    auto* folder = new SheetElidedLabel(vexoSystemFont(9.5), VexoGlassTokens::textSecondary(), Qt::ElideMiddle, side);
    folder->setObjectName(QStringLiteral("sideFolder"));
    folder->setText(QStringLiteral("· ") + parentFolderName(source ? conflict.sourceURL() : conflict.destinationURL()));
    top->addWidget(folder, 1);
    // The "newer" pill appears only on the side the item reports as newer. If neither side is
    // newer, neither gets one.
    const bool newer = source ? conflict.isSourceNewer() : conflict.isDestinationNewer();
    if (newer) {
        auto* pill = new TreskStatusPill(QString(), TreskVisualStyle::success(), std::nullopt, side);
        pill->setObjectName(QStringLiteral("newerPill"));
        top->addWidget(pill);
    }
    layout->addLayout(top);

    auto* bottom = new QHBoxLayout();
    bottom->setSpacing(6);
    // The comparison is strict, and only files are compared. Equal sizes therefore highlight
    // neither side. A 2 MB source against a 1 MB destination makes only the source's size bold and
    // cyan.
    const bool larger = !conflict.isDirectory()
        && (source ? conflict.sourceSizeBytes() > conflict.destinationSizeBytes()
                   : conflict.destinationSizeBytes() > conflict.sourceSizeBytes());
    auto* size = textLabel(vexoMonospacedFont(11, larger ? QFont::Bold : QFont::Normal),
                           larger ? TreskVisualStyle::cyanGlow() : VexoGlassTokens::textPrimary(), side);
    // A directory's label gets no byte count here; retranslate later writes the folder word into
    // it.
    size->setObjectName(conflict.isDirectory() ? QStringLiteral("sideFolderWord") : QStringLiteral("sideSize"));
    size->setProperty("larger", larger);
    if (!conflict.isDirectory()) {
        size->setText(
            qs(VexoByteFormatter::format(source ? conflict.sourceSizeBytes() : conflict.destinationSizeBytes())));
    }
    bottom->addWidget(size);
    const std::optional<vexo::Date>& modified =
        source ? conflict.sourceModifiedAt() : conflict.destinationModifiedAt();
    // The date is shown only when the modification time is known. Otherwise a stretch keeps the
    // size label pinned to the left.
    if (modified) {
        auto* date = new SheetElidedLabel(vexoMonospacedFont(10), VexoGlassTokens::textSecondary(), Qt::ElideRight,
                                          side);
        date->setObjectName(QStringLiteral("sideDate"));
        date->setText(QStringLiteral("· ")
                      + LocaleFormat::dateTime(*modified, LocaleFormat::DateTimeStyle::mediumShort));
        bottom->addWidget(date, 1);
    } else {
        bottom->addStretch(1);
    }
    layout->addLayout(bottom);
    return side;
}

} // namespace vexo::app
