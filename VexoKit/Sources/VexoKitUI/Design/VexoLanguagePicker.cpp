/*
 * Implements the two language controls and the locale helpers. Both controls build the same
 * entries: the system entry tagged with systemPreferenceCode, a divider, then one entry per
 * language from sortedCases(), tagged with its raw value. Each control owns a
 * VexoLanguagePickerState, first read from the stored preference. A choice goes through
 * chooseSystem or chooseLanguage, which call into VexoLanguages, update the state and call the
 * owner's onSelect; the control then marks its selection again. Its own language changes only when
 * the owner calls setLanguage, which rebuilds every entry, and showing the control reads the
 * stored preference again.
 */
#include "VexoKitUI/Design/VexoLanguagePicker.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoFocusCue.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

bool storedFollowsSystem()
{
    // Compared without regard to case; any other stored code counts as an explicit language.
    return QString::fromStdString(VexoLanguages::storedPreferenceCode())
               .compare(VexoLanguages::systemPreferenceCode, Qt::CaseInsensitive)
           == 0;
}

// The two choices, in the order both controls make them.
void chooseSystem(VexoLanguagePickerState& state, const std::function<void(VexoLanguage)>& onSelect)
{
    // The state is set before applyFollowSystem runs. onSelect, when set, is called from the
    // callback handed to applyFollowSystem and receives the system-resolved language.
    state.setFollowingSystem(true);
    VexoLanguages::applyFollowSystem([&] {
        if (onSelect) {
            onSelect(VexoLanguages::systemResolved());
        }
    });
}

void chooseLanguage(VexoLanguage language, VexoLanguagePickerState& state,
                    const std::function<void(VexoLanguage)>& onSelect)
{
    // The state turns off following only after the current language is set. Its signal marks the
    // control's own language_, which stays the old one until the owner feeds the choice back
    // through setLanguage.
    VexoLanguages::setCurrent(language);
    state.setFollowingSystem(false);
    if (onSelect) {
        onSelect(language);
    }
}

// Row 0 is the system entry and row 1 the divider, so languages start at row 2; fillEntries must
// keep that order.
constexpr int kFirstLanguageRow = 2;

} // namespace

// -- state ----------------------------------------------------------------------------------------------

VexoLanguagePickerState::VexoLanguagePickerState(QObject* parent)
    : QObject(parent), isFollowingSystem_(storedFollowsSystem())
{
}

// Emits only on a real change, so repeated syncFromDefaults calls with an unchanged preference
// trigger no redraw.
void VexoLanguagePickerState::setFollowingSystem(bool following)
{
    if (following != isFollowingSystem_) {
        isFollowingSystem_ = following;
        emit isFollowingSystemChanged(following);
    }
}

void VexoLanguagePickerState::syncFromDefaults() { setFollowingSystem(storedFollowsSystem()); }

namespace {

// First-strong isolation: an Arabic name neither turns the entry right to left nor swallows its parentheses,
// and a Latin one keeps its place inside a right-to-left text.
QString isolated(const std::string& name) { return QChar(0x2068) + qs(name) + QChar(0x2069); }

} // namespace

QString vexoSystemLanguageMenuLabel(VexoLanguage language)
{
    // The words are in `language`, while the bracketed native name is always that of the
    // system-resolved language.
    return qs(vexoText("System Language", "Sistem Dili", language)) + " ("
           + isolated(VexoLanguages::nativeName(VexoLanguages::systemResolved())) + ")";
}

QString vexoLanguageEntryText(VexoLanguage language)
{
    const std::string native = VexoLanguages::nativeName(language);
    const std::string display = VexoLanguages::displayName(language);
    // Cuts the display name by the native name's length in bytes and keeps the rest. For a native
    // name "Ab" and a display name "Ab (x)", the result is the isolated "Ab" followed by " (x)".
    // std::min keeps substr in range when the native name is the longer one.
    return isolated(native) + qs(display.substr(std::min(native.size(), display.size())));
}

// -- picker ---------------------------------------------------------------------------------------------

VexoLanguagePicker::VexoLanguagePicker(const std::optional<QString>& title, VexoLanguage language, bool showTitle,
                                       OnSelect onSelect, QWidget* parent)
    : QWidget(parent), language_(language), explicitTitle_(title.has_value()), onSelect_(std::move(onSelect)),
      state_(new VexoLanguagePickerState(this)), title_(new QLabel(this)), combo_(new QComboBox(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    title_->setTextFormat(Qt::PlainText);
    // Without a caller's title, the default title is taken in the control's language; setLanguage
    // later refreshes only this default.
    title_->setText(title.value_or(qs(vexoText("Language", "Dil", language_))));
    row->addWidget(title_);
    row->addWidget(combo_, 1);
    // Without a visible title, the combo's width is held between 190 and 260 instead of filling
    // the row alone.
    if (!showTitle) {
        title_->hide();
        combo_->setMinimumWidth(190);
        combo_->setMaximumWidth(260);
    }
    // Set on the popup's window, so the list takes the picker's palette and font instead of
    // starting fresh as a separate window.
    combo_->view()->window()->setAttribute(Qt::WA_WindowPropagation);
    fillEntries();
    // activated fires only for user choices, not for setCurrentIndex, so showSelection does not
    // loop back into choose.
    QObject::connect(combo_, &QComboBox::activated, this, [this](int index) { choose(index); });
    QObject::connect(state_, &VexoLanguagePickerState::isFollowingSystemChanged, this, [this] { showSelection(); });
}

void VexoLanguagePicker::fillEntries()
{
    combo_->clear();
    combo_->addItem(vexoSystemLanguageMenuLabel(language_), QString(VexoLanguages::systemPreferenceCode));
    // The divider must sit at index 1 for kFirstLanguageRow and choose() to agree.
    combo_->insertSeparator(1);
    for (VexoLanguage entry : VexoLanguages::sortedCases()) {
        combo_->addItem(vexoLanguageEntryText(entry), qs(VexoLanguages::rawValue(entry)));
    }
    showSelection();
}

void VexoLanguagePicker::showSelection()
{
    if (state_->isFollowingSystem()) {
        combo_->setCurrentIndex(0);
        return;
    }
    // If language_ has no entry, findData gives -1 and the combo shows no current entry.
    combo_->setCurrentIndex(combo_->findData(qs(VexoLanguages::rawValue(language_))));
}

void VexoLanguagePicker::setLanguage(VexoLanguage language)
{
    // An unchanged language skips the rebuild and the signal.
    if (language == language_) {
        return;
    }
    language_ = language;
    // A title given by the caller is kept as it is across language changes.
    if (!explicitTitle_) {
        title_->setText(qs(vexoText("Language", "Dil", language_)));
    }
    fillEntries();
    emit languageChanged(language_);
}

void VexoLanguagePicker::choose(int index)
{
    // Index 1 (the divider) and any other index below kFirstLanguageRow choose nothing; they only
    // restore the shown selection.
    if (index == 0) {
        chooseSystem(*state_, onSelect_);
    } else if (index >= kFirstLanguageRow) {
        // A tag that fromRawValue does not recognise is ignored.
        if (const auto language = VexoLanguages::fromRawValue(combo_->itemData(index).toString().toStdString())) {
            chooseLanguage(*language, *state_, onSelect_);
        }
    }
    // Runs for every index, so the combo always shows what the state and language_ say, not just
    // the row clicked.
    showSelection();
}

void VexoLanguagePicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The state follows the stored preference only on choices made here, so it is read again each
    // time the control is shown.
    state_->syncFromDefaults();
    // The system's languages may have changed too.
    combo_->setItemText(0, vexoSystemLanguageMenuLabel(language_));
    showSelection();
}

// -- menu button ----------------------------------------------------------------------------------------

namespace {

// A small globe: the outline, the equator, two parallels and one meridian.
void drawGlobe(QPainter& painter, const QRectF& box, const QColor& color)
{
    painter.save();
    // The stroke scales with the box (one eleventh of its width) but is never thinner than 1
    // pixel.
    QPen pen(color, std::max(1.0, box.width() / 11.0));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Inset by half the pen width so the outline's stroke stays inside `box`.
    const QRectF ball = box.adjusted(pen.widthF() / 2, pen.widthF() / 2, -pen.widthF() / 2, -pen.widthF() / 2);
    painter.drawEllipse(ball);
    const QPointF c = ball.center();
    const double r = ball.width() / 2;
    painter.drawLine(QPointF(ball.left(), c.y()), QPointF(ball.right(), c.y()));
    const double offset = r * 0.5;
    // Half-chord at a height of r/2, so both parallels end on the outline; for r = 8, offset is 4
    // and half is about 6.93.
    const double half = std::sqrt(r * r - offset * offset);
    painter.drawLine(QPointF(c.x() - half, c.y() - offset), QPointF(c.x() + half, c.y() - offset));
    painter.drawLine(QPointF(c.x() - half, c.y() + offset), QPointF(c.x() + half, c.y() + offset));
    // The meridian is an ellipse 0.9 r wide, spanning the full height of the ball.
    painter.drawEllipse(QRectF(c.x() - r * 0.45, ball.top(), r * 0.9, ball.height()));
    painter.restore();
}

constexpr int kHorizontalPadding = 8;
constexpr int kVerticalPadding = 4;
constexpr int kGap = 4;

} // namespace

VexoLanguageMenuButton::VexoLanguageMenuButton(VexoLanguage language, OnSelect onSelect, QWidget* parent)
    : QToolButton(parent), language_(language), onSelect_(std::move(onSelect)),
      state_(new VexoLanguagePickerState(this)), menu_(new QMenu(this))
{
    // The menu opens on press; there is no separate arrow to click.
    setPopupMode(QToolButton::InstantPopup);
    // A menu is a window of its own: without this it would take the desktop's palette, not the kit's.
    menu_->setAttribute(Qt::WA_WindowPropagation);
    setMenu(menu_);
    setAutoRaise(true);
    // Reached with Tab; a click opens the menu without taking the focus from where the user works.
    setFocusPolicy(Qt::TabFocus);
    VexoFocusCue::track(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setToolTip(qs(vexoText("Language", "Dil", language_)));
    setAccessibleName(toolTip());
    fillMenu();
    QObject::connect(state_, &VexoLanguagePickerState::isFollowingSystemChanged, this, [this] { showChecks(); });
}

void VexoLanguageMenuButton::fillMenu()
{
    menu_->clear();
    // The old group is deleted with the rebuild (null on the first call), so no stale group
    // outlives its actions.
    delete group_;
    // One choice at a time: the style marks the chosen entry only, and no entry draws an empty box.
    group_ = new QActionGroup(this);
    group_->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    auto* system = menu_->addAction(vexoSystemLanguageMenuLabel(language_));
    group_->addAction(system);
    system->setCheckable(true);
    system->setData(QString(VexoLanguages::systemPreferenceCode));
    // showChecks runs after the choice, so the marks follow the state and language_ rather than
    // whichever entry the exclusive group last checked.
    QObject::connect(system, &QAction::triggered, this, [this] {
        chooseSystem(*state_, onSelect_);
        showChecks();
    });
    menu_->addSeparator();
    for (VexoLanguage entry : VexoLanguages::sortedCases()) {
        auto* action = menu_->addAction(vexoLanguageEntryText(entry));
        group_->addAction(action);
        action->setCheckable(true);
        action->setData(qs(VexoLanguages::rawValue(entry)));
        QObject::connect(action, &QAction::triggered, this, [this, entry] {
            chooseLanguage(entry, *state_, onSelect_);
            showChecks();
        });
    }
    showChecks();
}

void VexoLanguageMenuButton::showChecks()
{
    const QString current = qs(VexoLanguages::rawValue(language_));
    const bool following = state_->isFollowingSystem();
    for (QAction* action : menu_->actions()) {
        if (action->isSeparator()) {
            continue;
        }
        const QString tag = action->data().toString();
        // The system entry is checked exactly while following. A language entry is checked only
        // when not following and its tag equals language_'s raw value, so exactly one entry is
        // checked when language_ has one.
        action->setChecked(tag == VexoLanguages::systemPreferenceCode ? following : !following && tag == current);
    }
}

void VexoLanguageMenuButton::setLanguage(VexoLanguage language)
{
    if (language == language_) {
        return;
    }
    language_ = language;
    setToolTip(qs(vexoText("Language", "Dil", language_)));
    setAccessibleName(toolTip());
    fillMenu();
    // The short code can change width with the language, and sizeHint depends on it.
    updateGeometry();
    update();
    emit languageChanged(language_);
}

QString VexoLanguageMenuButton::shownCode() const { return qs(VexoLanguages::shortCode(language_)); }

QFont VexoLanguageMenuButton::codeFont() const
{
    // No rounded face here: the application font, semibold.
    return vexoSystemFont(11, QFont::DemiBold);
}

QSize VexoLanguageMenuButton::sizeHint() const
{
    const QFontMetricsF metrics(codeFont());
    // The globe is a square whose side is the font's line height, rounded up. With a height of 14
    // and a code 15 wide, the hint is 8+14+4+15+8 = 49 by 4+14+4 = 22.
    const int globe = static_cast<int>(std::ceil(metrics.height()));
    const int text = static_cast<int>(std::ceil(metrics.horizontalAdvance(shownCode())));
    return {kHorizontalPadding + globe + kGap + text + kHorizontalPadding, kVerticalPadding + globe + kVerticalPadding};
}

void VexoLanguageMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (!isEnabled()) {
        painter.setOpacity(VexoFocusCue::disabledOpacity);
    }
    const QRectF bounds = QRectF(rect());
    painter.fillPath(vexoCapsule(bounds), VexoGlassTokens::surface2());
    // Inset by half a pixel so the 1-pixel border lands on whole pixels inside the capsule.
    painter.strokePath(vexoCapsule(bounds.adjusted(0.5, 0.5, -0.5, -0.5)), QPen(VexoGlassTokens::borderSubtle(), 1));

    const QFont font = codeFont();
    const QFontMetricsF metrics(font);
    const double side = std::ceil(metrics.height());
    const double top = (bounds.height() - side) / 2;
    // The globe fills the middle 80% of its square, leaving 10% on each side.
    drawGlobe(painter, QRectF(kHorizontalPadding + side * 0.1, top + side * 0.1, side * 0.8, side * 0.8),
              VexoGlassTokens::textPrimary());
    painter.setFont(font);
    painter.setPen(VexoGlassTokens::textPrimary());
    painter.drawText(QRectF(kHorizontalPadding + side + kGap, top, bounds.width(), side),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownCode());
    if (VexoFocusCue::showsRing(this)) {
        // Inset by half the ring's width so the ring stays inside the button's bounds.
        const double inset = VexoFocusCue::ringWidth / 2;
        VexoFocusCue::paintRing(painter, vexoCapsule(bounds.adjusted(inset, inset, -inset, -inset)));
    }
}

void VexoLanguageMenuButton::showEvent(QShowEvent* event)
{
    QToolButton::showEvent(event);
    state_->syncFromDefaults();
    // The first action is always the system entry, because fillMenu adds it first; its native name
    // follows the system's current language.
    menu_->actions().first()->setText(vexoSystemLanguageMenuLabel(language_));
    showChecks();
}

// -- modifiers ------------------------------------------------------------------------------------------

void vexoLocaleEnvironment(QWidget* widget, VexoLanguage language)
{
    // Qt locale names use an underscore where the raw value has a hyphen.
    widget->setLocale(QLocale(qs(VexoLanguages::rawValue(language)).replace('-', '_')));
}

Qt::LayoutDirection vexoLayoutDirection(VexoLanguage language)
{
    return VexoLanguages::isRTL(language) ? Qt::RightToLeft : Qt::LeftToRight;
}

void vexoContentLayoutDirection(QWidget* widget, VexoLanguage language)
{
    widget->setLayoutDirection(vexoLayoutDirection(language));
}
