#include "VexoTreskApp/Views/Drawer/TerminalDrawerTab.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

#include <fmt/format.h>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Inspector/InspectorPlainButton.h"
#include "VexoTreskApp/Views/Sheets/SheetParts.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;
using vexo::viewmodel::TerminalLogLine;

namespace {

constexpr double kInputRowOpacity = 0.32;
constexpr int kSpinnerSide = 12;

QTextCharFormat charFormat(const QFont& font, const QColor& color)
{
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(color);
    return format;
}

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// The exit code sits at the right edge: a right-aligned tab stop at the text's width. An entry's header has
// the spacing above it only when the output before it has no last line of its own to carry it.
QTextBlockFormat entryHeaderFormat(bool spaced, double exitTab)
{
    QTextBlockFormat format;
    format.setTopMargin(spaced ? TerminalDrawerTab::kEntrySpacing : 0);
    format.setTabPositions({QTextOption::Tab(exitTab, QTextOption::RightTab)});
    return format;
}

// Marks the block holding the last line of an output.
constexpr int kLastLineProperty = QTextFormat::UserProperty + 1;

// The output's first block sits 2 under its header; its last line is a block of its own, flush under it.
QTextBlockFormat outputFormat(bool lastLine)
{
    QTextBlockFormat format;
    format.setTopMargin(lastLine ? 0 : 2);
    if (lastLine) {
        format.setProperty(kLastLineProperty, true);
    }
    return format;
}

} // namespace

TerminalDrawerTab::TerminalDrawerTab(TreskModelSignals& modelSignals, QWidget* parent)
    : QWidget(parent)
    , modelSignals_(modelSignals)
{
    setObjectName(QStringLiteral("terminalContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    history_ = new QTextEdit(this);
    history_->setObjectName(QStringLiteral("terminalHistory"));
    history_->setReadOnly(true);
    history_->setAcceptRichText(false);
    history_->setUndoRedoEnabled(false);
    history_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    history_->setFrameShape(QFrame::NoFrame);
    history_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    history_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    history_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    history_->viewport()->setAutoFillBackground(false);
    history_->setAutoFillBackground(false);
    history_->document()->setDocumentMargin(kHistoryPadding);
    history_->viewport()->installEventFilter(this);
    column->addWidget(history_, 1);

    auto* line = new SheetPanel(VexoGlassTokens::borderSubtle(), 0, std::nullopt, 0, this);
    line->setFixedHeight(1);
    column->addWidget(line);

    auto* inputRow = new SheetPanel(QColor(0, 0, 0, static_cast<int>(std::lround(kInputRowOpacity * 255))), 0,
                                    std::nullopt, 0, this);
    auto* row = new QHBoxLayout(inputRow);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    folder_ = new QLabel(inputRow);
    folder_->setTextFormat(Qt::PlainText);
    folder_->setFont(vexoMonospacedFont(11, QFont::DemiBold));
    setTextColor(folder_, TreskVisualStyle::accent());
    row->addWidget(folder_, 0, Qt::AlignVCenter);
    prompt_ = new QLabel(QStringLiteral("❯"), inputRow);
    prompt_->setFont(vexoMonospacedFont(12, QFont::Bold));
    setTextColor(prompt_, TreskVisualStyle::cyanGlow());
    row->addWidget(prompt_, 0, Qt::AlignVCenter);
    field_ = new QLineEdit(inputRow);
    field_->setObjectName(QStringLiteral("terminalCommandField"));
    field_->setFrame(false);
    field_->setFont(vexoMonospacedFont(12));
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    {
        QPalette palette = field_->palette();
        palette.setColor(QPalette::Text, Qt::white);
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::PlaceholderText, VexoGlassTokens::textMuted());
        field_->setPalette(palette);
    }
    row->addWidget(field_, 1);
    spinner_ = new VexoActivitySpinner(kSpinnerSide, VexoGlassTokens::textSecondary(), inputRow);
    row->addWidget(spinner_, 0, Qt::AlignVCenter);
    stop_ = new InspectorPlainButton(QStringLiteral("stop.circle.fill"), VexoTextStyle::caption, QString(),
                                     vexoSystemFont(VexoTextStyle::caption, QFont::DemiBold),
                                     VexoGlassTokens::danger(), inputRow);
    stop_->setObjectName(QStringLiteral("terminalStop"));
    row->addWidget(stop_, 0, Qt::AlignVCenter);
    handOff_ = new VexoStyledButton(QStringLiteral("VexoRostel"), VexoGlassButtonStyle{}, inputRow);
    handOff_->setSymbolName(QStringLiteral("terminal"));
    handOff_->setLabelFont(vexoSystemFont(VexoTextStyle::caption, QFont::DemiBold));
    row->addWidget(handOff_, 0, Qt::AlignVCenter);
    column->addWidget(inputRow);

    auto& model = modelSignals_.model();
    connect(field_, &QLineEdit::textEdited, this,
            [&model](const QString& text) { model.terminalInput = text.toStdString(); });
    // The field is never disabled: a second command may start while the first runs.
    connect(field_, &QLineEdit::returnPressed, this, [&model] { model.runEmbeddedTerminalCommand(); });
    connect(stop_, &QAbstractButton::clicked, this, [&model] { model.stopEmbeddedTerminalCommands(); });
    connect(handOff_, &QAbstractButton::clicked, this, [&model] {
        model.openInSiblingApp(VexoSuiteApp::vexoRostel, model.activePane().currentLocalDirectory());
    });

    retranslate();
    refreshFolder();
    refreshRunning();
    refreshInput();
    refreshHistory();
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        switch (property) {
        case StudioProperty::settings:
            retranslate();
            break;
        case StudioProperty::activePaneIndex:
            refreshFolder();
            break;
        case StudioProperty::isRunningTerminalCommand:
            refreshRunning();
            break;
        case StudioProperty::terminalInput:
            refreshInput();
            break;
        case StudioProperty::terminalHistory:
            refreshHistory();
            break;
        default:
            break;
        }
    });
    connect(&modelSignals_, &TreskModelSignals::activePaneTabsChanged, this, [this] { refreshFolder(); });
}

void TerminalDrawerTab::retranslate()
{
    const VexoLanguage language = modelSignals_.model().settings->language;
    field_->setPlaceholderText(QString::fromStdString(
        vexoText("Run shell command in active folder…", "Aktif klasörde komut çalıştır…", language)));
    auto* stop = static_cast<InspectorPlainButton*>(stop_);
    stop->setContent(stop->symbolName(), QString::fromStdString(vexoText("Stop", "Durdur", language)),
                     stop->color());
    if (showsHint_) {
        showHint();
    }
}

void TerminalDrawerTab::refreshFolder()
{
    const std::optional<std::string> folder = modelSignals_.model().activePane().currentLocalDirectory();
    folder_->setText(folder ? QString::fromStdString(vexo::pathtext::lastPathComponent(*folder)) : QStringLiteral("~"));
}

void TerminalDrawerTab::refreshRunning()
{
    const bool running = *modelSignals_.model().isRunningTerminalCommand;
    spinner_->setVisible(running);
    stop_->setVisible(running);
}

void TerminalDrawerTab::refreshInput()
{
    const QString text = QString::fromStdString(*modelSignals_.model().terminalInput);
    if (field_->text() != text) {
        field_->setText(text);
    }
}

void TerminalDrawerTab::refreshHistory()
{
    const std::vector<TerminalLogLine>& lines = *modelSignals_.model().terminalHistory;
    std::vector<std::string> ids;
    ids.reserve(lines.size());
    for (const TerminalLogLine& line : lines) {
        ids.push_back(line.id);
    }
    if (ids.empty()) {
        // "clear": the hint again, and no scrolling.
        if (!showsHint_ || !shownIDs_.empty()) {
            shownIDs_.clear();
            entryStarts_.clear();
            showHint();
        }
        return;
    }
    const bool firstBuild = shownIDs_.empty() && !showsHint_;
    const std::size_t countBefore = shownIDs_.size();

    // Lines that left the front, then lines added at the end: anything else is built again.
    const auto kept = std::find(shownIDs_.begin(), shownIDs_.end(), ids.front());
    const std::size_t dropped = static_cast<std::size_t>(kept - shownIDs_.begin());
    const std::size_t keptCount = shownIDs_.size() - dropped;
    const bool isTail = !shownIDs_.empty() && kept != shownIDs_.end() && keptCount <= ids.size()
        && std::equal(kept, shownIDs_.end(), ids.begin());
    if (!isTail) {
        rebuildHistory(ids);
    } else {
        if (dropped > 0) {
            dropFrontEntries(dropped);
        }
        // The new entries go in as one change at the end, so the document lays out what was added once
        // (not after each of its pieces); the cut at the front is a change of its own, since one change
        // from the front to the end would lay the whole history out again.
        QTextCursor batch(history_->document());
        batch.beginEditBlock();
        for (std::size_t index = keptCount; index < ids.size(); ++index) {
            appendEntry(index);
        }
        batch.endEditBlock();
        shownIDs_ = std::move(ids);
    }
    if (!firstBuild && shownIDs_.size() != countBefore) {
        QScrollBar* bar = history_->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
}

void TerminalDrawerTab::rebuildHistory(const std::vector<std::string>& ids)
{
    ++rebuilds_;
    history_->document()->clear();
    showsHint_ = false;
    shownIDs_.clear();
    entryStarts_.clear();
    placeExitTab();
    for (std::size_t index = 0; index < ids.size(); ++index) {
        appendEntry(index);
    }
    shownIDs_ = ids;
}

void TerminalDrawerTab::showHint()
{
    QTextDocument* document = history_->document();
    document->clear();
    QTextCursor cursor(document);
    cursor.setBlockFormat(entryHeaderFormat(false, exitTabPosition_));
    cursor.insertText(
        QString::fromStdString(vexoText(
            "Quick Shell synced to active pane folder. Supports `cd <dir>` to navigate pane directly, or click "
            "VexoRostel for full PTY.",
            "Aktif panel klasörüyle senkronize hızlı kabuk. `cd <klasör>` paneli yönlendirir; tam PTY için "
            "VexoRostel'i açabilirsiniz.",
            modelSignals_.model().settings->language)),
        charFormat(vexoMonospacedFont(11), VexoGlassTokens::textMuted()));
    showsHint_ = true;
}

void TerminalDrawerTab::appendEntry(std::size_t index)
{
    const TerminalLogLine& line = modelSignals_.model().terminalHistory->at(index);
    QTextDocument* document = history_->document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    if (entryStarts_.empty()) {
        cursor.setBlockFormat(entryHeaderFormat(false, exitTabPosition_));
    } else if (cursor.blockFormat().boolProperty(kLastLineProperty)) {
        // The spacing above the new entry goes under the last line before it, so the entry carries none
        // that it must lose when it comes first: a format change lays the block after it out again too.
        QTextBlockFormat lastLine = cursor.blockFormat();
        lastLine.setBottomMargin(kEntrySpacing);
        cursor.setBlockFormat(lastLine);
        cursor.insertBlock(entryHeaderFormat(false, exitTabPosition_));
    } else {
        cursor.insertBlock(entryHeaderFormat(true, exitTabPosition_));
    }
    entryStarts_.push_back(cursor.position());
    // A tab in the command would move the exit code off its place.
    QString command = QString::fromStdString(line.command);
    command.replace(QLatin1Char('\t'), QLatin1Char(' '));
    cursor.insertText(QStringLiteral("❯ ") + command,
                      charFormat(vexoMonospacedFont(11.5, QFont::DemiBold), TreskVisualStyle::cyanGlow()));
    cursor.insertText(QStringLiteral("\t"), charFormat(vexoMonospacedFont(9.5), VexoGlassTokens::textMuted()));
    cursor.insertText(
        QString::fromStdString(fmt::format("exit {}", line.exitCode)),
        charFormat(vexoMonospacedFont(9.5), line.exitCode == 0 ? TreskVisualStyle::success() : TreskVisualStyle::danger()));
    // One block for the output, its lines kept apart by line separators: the document's cost of cutting
    // the oldest entry grows with its block count, and a full history holds 40 outputs of up to 12,000
    // characters. Its last line is a block of its own: the next entry starts by breaking the last block,
    // which is then laid out again, and a line costs less to lay out than the whole output.
    QString output = QString::fromStdString(line.output);
    output.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QTextCharFormat outputText = charFormat(vexoMonospacedFont(11), VexoGlassTokens::textPrimary());
    const qsizetype lastBreak = output.lastIndexOf(QLatin1Char('\n'));
    cursor.insertBlock(outputFormat(false));
    if (lastBreak >= 0) {
        cursor.insertText(output.first(lastBreak).replace(QLatin1Char('\n'), QChar::LineSeparator), outputText);
        cursor.insertBlock(outputFormat(true));
    }
    cursor.insertText(output.sliced(lastBreak + 1), outputText);
}

void TerminalDrawerTab::dropFrontEntries(std::size_t count)
{
    if (count >= entryStarts_.size()) {
        rebuildHistory({});
        return;
    }
    const int end = entryStarts_[count];
    QTextCursor cursor(history_->document());
    cursor.beginEditBlock();
    cursor.setPosition(0);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (cursor.blockFormat().topMargin() > 0) {
        // The entry now first loses the spacing above it.
        cursor.setBlockFormat(entryHeaderFormat(false, exitTabPosition_));
    }
    cursor.endEditBlock();
    entryStarts_.erase(entryStarts_.begin(), entryStarts_.begin() + static_cast<std::ptrdiff_t>(count));
    for (int& start : entryStarts_) {
        start -= end;
    }
}

void TerminalDrawerTab::placeExitTab()
{
    const double width = history_->viewport()->width() - 2 * history_->document()->documentMargin();
    const double position = std::max(40.0, width - 1);
    if (position == exitTabPosition_) {
        return;
    }
    exitTabPosition_ = position;
    // Each entry's header takes the new stop; the outputs are untouched.
    QTextCursor cursor(history_->document());
    for (std::size_t index = 0; index < entryStarts_.size(); ++index) {
        cursor.setPosition(entryStarts_[index]);
        cursor.setBlockFormat(entryHeaderFormat(cursor.blockFormat().topMargin() > 0, exitTabPosition_));
    }
}

bool TerminalDrawerTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == history_->viewport() && event->type() == QEvent::Resize) {
        placeExitTab();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vexo::app
