/*
 * A rounded search field for one pane that writes the user's typing into the pane's filter and
 * mirrors the active tab back into the field, the magnifier, the clear button and three scope
 * toggles. refresh runs at construction, on tab changes and on settings changes. Edits reach the
 * model only through textEdited, so refresh setting the text does not loop back. An event filter
 * on the field handles Escape, and setPreferredWidth keeps the requested width between leastWidth
 * and kWidth.
 */
#include "VexoTreskApp/Views/Pane/Search/PaneSearchBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbolButton.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Bindings/PaneSignals.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Pane/PaneChipButton.h"
#include "VexoTreskApp/Views/Pane/PaneLocationRules.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;
using vexo::viewmodel::TreskPaneState;

namespace {

// Point sizes fed to PaneChipButton::symbolBox to get pixel boxes.
constexpr double kMagnifierPoints = 11;
constexpr double kClearPoints = 11;

// One scope toggle's look: its symbol when off and when on, its point size, and its English and
// Turkish tooltips.
struct ScopeLook {
    const char* symbol;
    const char* activeSymbol;
    double points;
    const char* en;
    const char* tr;
};

// The index order must match the Scope values and the order of refresh's active array: subfolders,
// hidden, contents.
constexpr std::array<ScopeLook, 3> kScopes{{
    {"folder.badge.questionmark", "folder.badge.questionmark", 10.5, "Search Subfolders + ~/Library (ON by default)",
     "Alt Klasörlerde + ~/Library İçinde Ara (Varsayılan Açık)"},
    {"eye.slash", "eye.fill", 10, "Include Hidden Dotfiles & Cache/Build Folders",
     "Gizli (.dot) Dosyaları ve Önbellek/Build Klasörlerini Dahil Et"},
    {"doc.text.magnifyingglass", "doc.text.magnifyingglass", 10.5, "Search Inside File Contents (or type content:term)",
     "Dosya İçeriğinde Metin Ara (veya content:kelime yazın)"},
}};

} // namespace

PaneSearchBox::PaneSearchBox(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent)
    : QWidget(parent)
    , modelSignals_(modelSignals)
    , paneIndex_(paneIndex)
{
    // As wide as the row can spare, up to its full width: the pane's address row says how wide.
    setFixedHeight(kHeight);
    // Maximum lets the layout shrink the box below its size hint but never stretch it beyond.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(5);

    magnifier_ = new QLabel(this);
    const int magnifierSide = static_cast<int>(std::ceil(PaneChipButton::symbolBox(kMagnifierPoints)));
    magnifier_->setFixedSize(magnifierSide, magnifierSide);
    row->addWidget(magnifier_, 0, Qt::AlignVCenter);

    field_ = new QLineEdit(this);
    field_->setFrame(false);
    // This turns off the macOS focus ring, because the box paints its own border.
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    field_->setFont(vexoSystemFont(11.5));
    QPalette palette = field_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::PlaceholderText, VexoGlassTokens::textMuted());
    field_->setPalette(palette);
    field_->setAutoFillBackground(false);
    // The transparent palette and style sheet together let the box's own painted background show
    // through the field.
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    field_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // This minimum is part of the layout's minimum width, which leastWidth reads.
    field_->setMinimumWidth(kFieldMinimumWidth);
    // A click or the search command puts the keys here; a window that opens keeps them in the lists.
    field_->setFocusPolicy(Qt::ClickFocus);
    // The user's edits (and committed input-method text) only: a text set from the model is not an edit.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { pane().updateFilter(text.toStdString()); });
    // The filter sees the field's key events before the field and the window do.
    field_->installEventFilter(this);
    row->addWidget(field_, 1, Qt::AlignVCenter);

    // The buttons start with their "off" look; refresh gives them their real symbols, colours and
    // tooltips.
    for (std::size_t index = 0; index < kScopes.size(); ++index) {
        auto* button = new VexoSymbolButton(QString::fromLatin1(kScopes[index].symbol),
                                            PaneChipButton::symbolBox(kScopes[index].points),
                                            VexoGlassTokens::textMuted(), this);
        // The index doubles as the Scope value, which holds only while kScopes follows the enum's
        // order.
        const auto scope = static_cast<Scope>(index);
        connect(button, &QAbstractButton::clicked, this, [this, scope] { toggleScope(scope); });
        scopes_[index] = button;
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    clear_ = new VexoSymbolButton(QStringLiteral("xmark.circle.fill"), PaneChipButton::symbolBox(kClearPoints),
                                  VexoGlassTokens::textMuted(), this);
    // The clear button empties the filter in the model.
    connect(clear_, &QAbstractButton::clicked, this, [this] { pane().updateFilter({}); });
    row->addWidget(clear_, 0, Qt::AlignVCenter);

    const PaneSignals& paneSignals = modelSignals.pane(paneIndex_);
    connect(&paneSignals, &PaneSignals::tabsChanged, this, [this] { refresh(); });
    connect(&paneSignals, &PaneSignals::activeTabChanged, this, [this] { refresh(); });
    connect(&modelSignals, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (property == StudioProperty::settings) {
            refresh();
        }
    });
    refresh();
}

// The layout's minimum covers margins, spacing, the magnifier, the field's minimum and any visible
// buttons, so it falls when the scopes hide. It is capped at kWidth so it can serve as clamp's
// lower bound.
int PaneSearchBox::leastWidth() const { return std::min(kWidth, layout()->minimumSize().width()); }

void PaneSearchBox::setPreferredWidth(int width)
{
    // Example with a least width of 120: asking for 50 gives 120, and anything above kWidth gives
    // kWidth. Geometry is invalidated only when the value actually changes.
    const int preferred = std::clamp(width, leastWidth(), kWidth);
    if (preferred != preferredWidth_) {
        preferredWidth_ = preferred;
        updateGeometry();
    }
}

TreskPaneState& PaneSearchBox::pane() const { return modelSignals_.model().pane(paneIndex_); }

bool PaneSearchBox::eventFilter(QObject* watched, QEvent* event)
{
    // The first Escape clears the search, the next one hands the keys back; neither reaches the window.
    if (watched == field_ && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        // A plain Escape with no modifiers is handled; any other key, or Escape with a modifier,
        // goes on as usual.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Accepting the ShortcutOverride keeps window shortcuts from taking Escape. Returning
            // false then lets the key arrive here again as a KeyPress.
            event->accept();
            if (event->type() != QEvent::KeyPress) {
                return false;
            }
            // Text in either the model or the field counts, and the query is cleared. Only when
            // both are empty does the box give up the keys.
            if (!pane().activeTab().filterQuery.empty() || !field_->text().isEmpty()) {
                pane().updateFilter({});
            } else {
                emit keysReturned();
            }
            // Returning true consumes the KeyPress, so the window never sees it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The toggle works on the pane itself; the button's new look arrives through refresh.
void PaneSearchBox::toggleScope(Scope scope) { togglePaneSearchScope(pane(), scope); }

void PaneSearchBox::refresh()
{
    const TreskPaneState& shown = pane();
    const auto& tab = shown.activeTab();
    const TreskSettings& settings = *modelSignals_.model().settings;
    const VexoLanguage language = settings.language;

    const QString query = QString::fromStdString(tab.filterQuery);
    // The text is replaced only when it differs, so a refresh caused by the user's own typing
    // leaves the field alone.
    if (field_->text() != query) {
        // Only a change from elsewhere (navigation, another tab) lands here; the caret stays where it was.
        const int cursor = field_->cursorPosition();
        field_->setText(query);
        // The old caret is clamped to the new length, for example a caret at 5 with a new query
        // "ab" ends at 2.
        field_->setCursorPosition(std::min(cursor, static_cast<int>(query.size())));
    }
    const std::string title = tab.location.displayTitle();
    field_->setPlaceholderText(
        QString::fromStdString(vexoText("Search " + title + "…", title + " içinde ara…", language)));

    // Any text lights the box, even blanks.
    const bool lit = !tab.filterQuery.empty();
    const QColor magnifierColor = lit ? TreskVisualStyle::cyanGlow() : VexoGlassTokens::textMuted();
    // The magnifier image is rendered again only when its colour flips.
    if (magnifierColor != magnifierColor_) {
        magnifierColor_ = magnifierColor;
        magnifier_->setPixmap(QPixmap::fromImage(VexoSymbols::image(
            QStringLiteral("magnifyingglass"), PaneChipButton::symbolBox(kMagnifierPoints), magnifierColor_,
            devicePixelRatioF())));
    }
    if (lit != lit_) {
        lit_ = lit;
        // The border colour in paintEvent depends on lit_, so the box repaints when lit_ changes.
        update();
    }
    clear_->setVisible(lit);

    // Where the place has nothing to search below it (an archive, a smart group) the scopes are absent.
    const bool withScopes = hasSearchRoots(tab.location);
    // The hidden scope shows as on when either the tab's own switch or the global show-hidden
    // setting is on.
    const std::array<bool, 3> active{tab.searchSubfolders, tab.searchIncludeHidden || settings.showHiddenFiles,
                                     tab.searchContents};
    for (std::size_t index = 0; index < kScopes.size(); ++index) {
        const ScopeLook& look = kScopes[index];
        VexoSymbolButton* button = scopes_[index];
        button->setSymbol(QString::fromLatin1(active[index] ? look.activeSymbol : look.symbol),
                          active[index] ? TreskVisualStyle::cyanGlow() : VexoGlassTokens::textMuted());
        button->setToolTip(QString::fromStdString(vexoText(look.en, look.tr, language)));
        // Hiding the scopes also lowers the layout's minimum, and so leastWidth.
        button->setVisible(withScopes);
    }
}

void PaneSearchBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // A 24% black rounded fill forms the box's background.
    painter.fillPath(vexoContinuousRoundedRect(bounds, kCornerRadius), vexoColorWithOpacity(Qt::black, 0.24));
    // The border uses the accent at 65% while a query is present, and the subtle border colour
    // otherwise.
    painter.setPen(QPen(lit_ ? vexoColorWithOpacity(TreskVisualStyle::accent(), 0.65) : VexoGlassTokens::borderSubtle(),
                        kBorderWidth));
    painter.setBrush(Qt::NoBrush);
    // The path is inset by the border width, so the stroke lies inside the rect and is not clipped
    // at the edges.
    painter.drawPath(vexoInsideBorderPath(bounds, kCornerRadius, kBorderWidth));
}

} // namespace vexo::app
