/*
 * Lays out a compact audio player: a large play button; a column with the position slider above
 * the elapsed and total time labels; and a mute button, all on a translucent rounded background.
 * The card connects nothing itself. setState only displays the values it is given, and the owner
 * wires the exposed buttons and slider to playback. Times arrive in seconds, while the slider
 * works in milliseconds.
 */
#include "VexoTreskApp/Views/Inspector/Media/InspectorAudioCard.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Inspector/Media/InspectorAudioVideoPreviewView.h"
#include "VexoTreskApp/Views/Inspector/Media/InspectorMediaGlyphButton.h"
#include "VexoTreskApp/Views/Inspector/Media/InspectorMediaSlider.h"

namespace vexo::app {

namespace {

// A monospaced, plain-text label keeps each digit the same width, so the text does not shift as
// the time ticks.
QLabel* audioCardTimeLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(vexoMonospacedFont(9.5));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, VexoGlassTokens::textMuted());
    label->setPalette(palette);
    return label;
}

// The button's box and its symbol share the side derived from fontPixels, so the glyph fills the
// button exactly.
InspectorMediaGlyphButton* audioCardButton(const char* symbol, double fontPixels, const QColor& color,
                                           QWidget* parent)
{
    InspectorMediaGlyphButton::Look look;
    const int side = vexoSymbolSide(fontPixels);
    look.size = QSize(side, side);
    look.symbolSide = side;
    look.color = color;
    return new InspectorMediaGlyphButton(QString::fromLatin1(symbol), look, parent);
}

} // namespace

InspectorAudioCard::InspectorAudioCard(QWidget* parent)
    : QWidget(parent)
    , play_(audioCardButton("play.circle.fill", 24, TreskVisualStyle::cyanGlow(), this))
    , slider_(new InspectorMediaSlider(TreskVisualStyle::cyanGlow(), this))
    , elapsed_(audioCardTimeLabel(this))
    , duration_(audioCardTimeLabel(this))
    , mute_(audioCardButton("speaker.wave.2.fill", 11.5, VexoGlassTokens::textSecondary(), this))
{
    setObjectName(QStringLiteral("inspectorAudioCard"));
    // A fixed vertical policy keeps the card at its natural height inside the preview column.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    row->setSpacing(8);
    row->addWidget(play_, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(slider_);
    auto* times = new QHBoxLayout;
    times->setContentsMargins(0, 0, 0, 0);
    times->addWidget(elapsed_);
    times->addStretch(1);
    times->addWidget(duration_);
    column->addLayout(times);
    row->addLayout(column, 1);
    row->addWidget(mute_, 0, Qt::AlignVCenter);
    // Starts in the stopped, unmuted state at zero, so both labels read 00:00 before any player
    // reports.
    setState(false, false, 0, 0);
}

void InspectorAudioCard::setState(bool isPlaying, bool isMuted, double currentTime, double duration)
{
    play_->setSymbol(isPlaying ? QStringLiteral("pause.circle.fill") : QStringLiteral("play.circle.fill"),
                     TreskVisualStyle::cyanGlow());
    // When muted, the button shows the slashed speaker in the warning colour; otherwise the normal
    // speaker in the secondary text colour.
    mute_->setSymbol(isMuted ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill"),
                     isMuted ? TreskVisualStyle::warning() : VexoGlassTokens::textSecondary());
    {
        // Milliseconds; a value coming from the player never seeks back.
        const QSignalBlocker blocker(slider_);
        // Example: a duration of 2.5 s and a current time of 0.75 s give a range of 0..2500 and a
        // value of 750. A duration below 1 s gets a 1000 ms range, and a negative current time is
        // clamped to 0.
        slider_->setRange(0, static_cast<int>(std::llround(std::max(duration, 1.0) * 1000)));
        slider_->setValue(static_cast<int>(std::llround(std::max(currentTime, 0.0) * 1000)));
    }
    slider_->update();
    // Both labels go through the shared formatter, so a non-finite or negative value reads 00:00.
    elapsed_->setText(InspectorAudioVideoPreviewView::formatTime(currentTime));
    duration_->setText(InspectorAudioVideoPreviewView::formatTime(duration));
}

void InspectorAudioCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Paints only the background; the child widgets draw over it.
    painter.fillPath(vexoContinuousRoundedRect(QRectF(rect()), kCornerRadius), QColor::fromRgbF(0, 0, 0, 0.3f));
}

} // namespace vexo::app
