/*
 * Shows the quick jump palette: a search field above a scrolling column of QuickJumpRow buttons,
 * rebuilt from quickJumpCandidates whenever the query or a relevant model property changes. A path
 * query starts a background read of folder completions. A generation counter drops answers to
 * outdated queries, and the rows stay as they are until the matching answer arrives. Return jumps
 * to the first row, or waits for a pending completion, or, with no rows, checks the typed path off
 * the GUI thread. Each jump moves the active pane, records a recent path, republishes the live
 * tile and emits closed.
 */
#include "VexoTreskApp/Views/Navigation/QuickJumpPaletteView.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <sys/stat.h>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Navigation/QuickJumpRow.h"
#include "VexoTreskCore/Engine/ExplorerSupportEngine.h"

namespace vexo::app {

using vexo::viewmodel::Lane;
using vexo::viewmodel::StudioProperty;
using vexo::viewmodel::TreskStudioViewModel;

namespace {

// The field's frame: a dark rounded ground outlined in the accent, with the bolt symbol before the field.
class QuickJumpSearchFrame : public QWidget {
public:
    explicit QuickJumpSearchFrame(QWidget* parent)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A half-pixel inset puts the 1-pixel outline on pixel centres, so the widget's edges do
        // not clip it.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.fillPath(shape, QColor(0, 0, 0, qRound(255 * 0.32)));
        painter.setPen(QPen(vexoWithOpacity(TreskVisualStyle::accent(), 0.55), 1));
        painter.drawPath(shape);
        // The kit draws the bolt without a filled variant of its own.
        static const QString name = VexoSymbols::contains(QStringLiteral("bolt.horizontal.circle.fill"))
            ? QStringLiteral("bolt.horizontal.circle.fill")
            : QStringLiteral("bolt.horizontal.circle");
        const QImage bolt = VexoSymbols::image(name, 18,
                                               TreskVisualStyle::cyanGlow(), devicePixelRatioF());
        painter.drawImage(QPointF(12, (height() - 18) / 2.0), bolt);
    }
};

// "ESC" on a faint rounded ground; a click closes the palette.
class QuickJumpEscapeButton : public QAbstractButton {
public:
    explicit QuickJumpEscapeButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(QStringLiteral("ESC"));
        setCursor(Qt::PointingHandCursor);
        // With no focus of its own, a click on ESC leaves the keyboard focus in the field.
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // 6 of padding on each side of the text and 3 above and below.
        return QSize(qCeil(metrics.horizontalAdvance(text()) + 12), qCeil(metrics.height() + 6));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(shape, QColor(255, 255, 255, qRound(255 * 0.08)));
        painter.setFont(font());
        painter.setPen(VexoGlassTokens::textMuted());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

enum class PathKind { missing, folder, file };

PathKind kindOf(const std::string& path)
{
    const auto info = vexo::fs::stat(path, true);
    // Every stat failure counts as missing, not only a path that does not exist.
    if (!info) {
        return PathKind::missing;
    }
    return info->isDirectory() ? PathKind::folder : PathKind::file;
}

} // namespace

QuickJumpPaletteView::QuickJumpPaletteView(TreskModelSignals& modelSignals, QWidget* parent)
    : QWidget(parent)
    , viewModel_(modelSignals.model())
    , modelSignals_(modelSignals)
{
    // Fixed size, so the ground is placed by geometry rather than by the layout and lowered under
    // the layout's children.
    setFixedSize(kWidth, kHeight);
    auto* ground = new VexoGroundBackground(VexoProductPalette::deepCobalt, this);
    ground->setGeometry(0, 0, kWidth, kHeight);
    ground->lower();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto* frame = new QuickJumpSearchFrame(this);
    auto* bar = new QHBoxLayout(frame);
    // 40 on the leading side: 12 to the bolt, 18 for the bolt and 10 of gap, all painted by
    // QuickJumpSearchFrame.
    bar->setContentsMargins(12 + 18 + 10, 10, 12, 10);
    bar->setSpacing(10);
    field_ = new QLineEdit(frame);
    field_->setObjectName(QStringLiteral("quickJumpField"));
    field_->setFrame(false);
    field_->setFont(vexoSystemFont(14, QFont::Medium));
    QPalette fieldPalette = field_->palette();
    // A transparent base lets the frame's dark ground show through the field.
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    fieldPalette.setColor(QPalette::Text, Qt::white);
    fieldPalette.setColor(QPalette::PlaceholderText, VexoGlassTokens::textMuted());
    field_->setPalette(fieldPalette);
    bar->addWidget(field_, 1);
    escape_ = new QuickJumpEscapeButton(frame);
    escape_->setFont(vexoMonospacedFont(9.5, QFont::Bold));
    bar->addWidget(escape_);
    column->addWidget(frame);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    rowsHost_ = new QWidget;
    rowsHost_->setAutoFillBackground(false);
    rowsLayout_ = new QVBoxLayout(rowsHost_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(4);
    // The stretch is kept as the last item. showRows removes everything before it and inserts rows
    // ahead of it, so the rows pack at the top.
    rowsLayout_->addStretch(1);
    scroll->setWidget(rowsHost_);
    rowsHost_->setAutoFillBackground(false); // setWidget fills it; the palette's ground shows through
    column->addWidget(scroll, 1);

    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) { queryEdited(text); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { submit(); });
    connect(escape_, &QAbstractButton::clicked, this, &QuickJumpPaletteView::closed);
    // A settings change may switch the language, so it retranslates and rebuilds. The listed data
    // properties only rebuild, and every other property is ignored.
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        switch (property) {
        case StudioProperty::settings:
            retranslate();
            rebuild();
            break;
        case StudioProperty::favorites:
        case StudioProperty::mountedVolumes:
        case StudioProperty::recentFolderPaths:
        case StudioProperty::trashItemCount:
            rebuild();
            break;
        default:
            break;
        }
    });
    retranslate();
    rebuild();
    // Focusing the palette focuses the field, so typing works as soon as it is shown.
    setFocusProxy(field_);
}

std::vector<QuickJumpRow*> QuickJumpPaletteView::rows() const
{
    std::vector<QuickJumpRow*> found;
    for (int i = 0; i < rowsLayout_->count(); ++i) {
        // The stretch item has no widget. dynamic_cast of a null pointer yields null, so the
        // stretch is skipped.
        if (auto* row = dynamic_cast<QuickJumpRow*>(rowsLayout_->itemAt(i)->widget())) {
            found.push_back(row);
        }
    }
    return found;
}

void QuickJumpPaletteView::retranslate()
{
    field_->setPlaceholderText(QString::fromStdString(vexoText("Quick Jump to folder, drive, favorite, or type ~/path…",
                                                               "Klasör, disk, favori ara veya ~/yol yaz…",
                                                               viewModel_.settings->language)));
}

void QuickJumpPaletteView::queryEdited(const QString& text)
{
    draft_.query = text.toStdString();
    const std::string q = quickJumpTrimmed(draft_.query);
    // A path query without a stored answer for this exact text starts a read and leaves the rows
    // alone. A query that has already been answered falls through and rebuilds from the stored
    // folders.
    if (quickJumpCompletes(q) && !(completion_ && completion_->query == q)) {
        // The rows stay as they are until the folder has been read.
        requestCompletion(q);
        return;
    }
    // Any other query bumps the generation, so a late completion answer is discarded, and cancels
    // a Return that was waiting.
    pendingQuery_.reset();
    ++completionGeneration_;
    returnWaitsForCompletion_ = false;
    rebuild();
}

void QuickJumpPaletteView::requestCompletion(const std::string& query)
{
    // Each request takes a new generation. For example, typing "/u" (5) then "/us" (6) means the
    // answer for 5 is ignored when it arrives.
    const std::uint64_t generation = ++completionGeneration_;
    pendingQuery_ = query;
    const bool showHidden = viewModel_.settings->showHiddenFiles;
    const auto& runtime = viewModel_.runtime();
    vexo::viewmodel::runDetachedTask(
        lifetime_, *runtime.lanes, Lane::userInitiated, runtime.executor,
        [query, showHidden](std::stop_token) {
            return ExplorerSupportEngine::pathAutocompleteSuggestions(query, showHidden, kQuickJumpCompletionLimit);
        },
        [this, generation, query](std::vector<std::string> folders) {
            if (generation != completionGeneration_) {
                return; // a newer query has been typed since
            }
            // The answer is stored with the query it belongs to, which is how rebuild and
            // queryEdited recognise it. A Return pressed while waiting is replayed once the rows
            // are current.
            pendingQuery_.reset();
            completion_ = Completion{query, std::move(folders)};
            rebuild();
            if (returnWaitsForCompletion_) {
                returnWaitsForCompletion_ = false;
                submit();
            }
        });
}

void QuickJumpPaletteView::rebuild()
{
    const std::string q = quickJumpTrimmed(draft_.query);
    // An empty list passed by reference when no completion answers the current query.
    static const std::vector<std::string> none;
    const bool answered = completion_ && completion_->query == q;
    if (quickJumpCompletes(q) && !answered) {
        return; // still waiting for the folder: the previous rows stay
    }
    // The sources are taken afresh from the model on each rebuild, so changed favourites or
    // volumes show at once.
    candidates_ = quickJumpCandidates(QuickJumpSources::of(viewModel_), q, answered ? completion_->folders : none);
    showRows();
}

void QuickJumpPaletteView::showRows()
{
    // Removes and deletes every row widget and layout item except the trailing stretch.
    while (rowsLayout_->count() > 1) {
        QLayoutItem* item = rowsLayout_->takeAt(0);
        delete item->widget();
        delete item;
    }
    int at = 0;
    for (const QuickJumpTarget& target : candidates_) {
        auto* row = new QuickJumpRow(target, rowsHost_);
        // The target is captured by value, so each row keeps its own copy after candidates_ is
        // replaced.
        connect(row, &QAbstractButton::clicked, this, [this, target] { jump(target); });
        rowsLayout_->insertWidget(at++, row);
    }
}

void QuickJumpPaletteView::submit()
{
    const std::string q = quickJumpTrimmed(draft_.query);
    // A pending read for this exact query means the rows are stale. The Return is remembered
    // instead and acted on when the answer arrives.
    if (pendingQuery_ && *pendingQuery_ == q) {
        // Never on a stale list: Return acts once this query's completions are in.
        returnWaitsForCompletion_ = true;
        return;
    }
    // A blank query always lists This PC and the Trash, so the raw path is reached only for text
    // that matches nothing.
    if (!candidates_.empty()) {
        jump(candidates_.front());
        return;
    }
    jumpToRawPath();
}

void QuickJumpPaletteView::jump(const QuickJumpTarget& target)
{
    viewModel_.activePane().navigate(target.location, true);
    // Only local locations are recorded as recent folders, so This PC is never recorded.
    if (const auto* local = target.location.getIf<VirtualLocation::Local>()) {
        viewModel_.recordRecentPath(local->url);
    }
    viewModel_.publishLiveTile();
    emit closed();
}

void QuickJumpPaletteView::jumpToRawPath()
{
    const std::string expanded = vexo::standardpath::expandingTilde(quickJumpTrimmed(draft_.query));
    // A query with nothing left after tilde expansion does nothing.
    if (expanded.empty()) {
        return;
    }
    const std::string path = vexo::standardpath::standardized(expanded);
    const auto& runtime = viewModel_.runtime();
    // Even one stat can hang on a dead network mount, so it is not made on the GUI thread.
    vexo::viewmodel::runDetachedTask(
        lifetime_, *runtime.lanes, Lane::userInitiated, runtime.executor,
        [path](std::stop_token) { return kindOf(path); },
        [this, path, expanded](PathKind kind) {
            switch (kind) {
            case PathKind::folder:
                // Only the location matters to jump, so the display fields are left empty.
                jump(QuickJumpTarget{"path:" + path, "", "", "", "", VirtualLocation::local(path)});
                break;
            case PathKind::file:
                revealFile(path);
                break;
            case PathKind::missing:
                // The toast names the path after tilde expansion, as it was typed, not the
                // standardized one.
                viewModel_.showToast(vexoText("Path not found: ", "Yol bulunamadı: ", viewModel_.settings->language)
                                         + expanded,
                                     true);
                break;
            }
        });
}

void QuickJumpPaletteView::revealFile(const std::string& path)
{
    // Listing a file as a folder can only fail: its folder opens instead, with the file selected.
    const std::string name = vexo::pathtext::lastPathComponent(path);
    // A file cannot be opened as a folder, so its entry is handed to the pane, which opens the
    // enclosing folder.
    const FileEntry entry(FileEntry::Members{std::nullopt, path, name, vexo::pathtext::pathExtension(name), false,
                                             false, false, std::nullopt, false, 0, std::nullopt, std::nullopt,
                                             std::nullopt, "", 0, {}, false, GitFileStatus::clean, false,
                                             std::nullopt, std::nullopt, std::nullopt});
    viewModel_.activePane().revealEnclosingFolder(entry);
    // The parent folder is recorded, not the file, since recent paths are folders.
    viewModel_.recordRecentPath(vexo::pathtext::deletingLastPathComponent(path));
    viewModel_.publishLiveTile();
    emit closed();
}

} // namespace vexo::app
