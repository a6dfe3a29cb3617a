/*
 * Builds the edit-mode address row as a horizontal layout: a decorative folder symbol, the
 * stretching path field, and the commit and leave buttons. Behind them it paints its own dark
 * rounded ground with an accent border. The field's edits, Return and the two buttons are
 * forwarded as the widget's own signals, so the owner binds text and actions without touching the
 * children. An event filter on the field turns a bare Escape into leaveRequested.
 */
#include "VexoTreskApp/Views/Pane/Address/PanePathEditor.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <utility>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbolButton.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Pane/PaneChipButton.h"

namespace vexo::app {

PanePathEditor::PanePathEditor(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pathEditor"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(5);

    auto* symbol = new VexoSymbolButton(QStringLiteral("folder.fill"), PaneChipButton::symbolBox(11), TreskVisualStyle::cyanGlow(), this);
    // Decorative only: clicks fall through to the editor.
    symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(symbol, 0, Qt::AlignVCenter);

    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("pathField"));
    // A path reads left to right also in a right-to-left interface ("~/Projects", not "Projects/~").
    field_->setLayoutDirection(Qt::LeftToRight);
    field_->setFrame(false);
    field_->setFont(vexoMonospacedFont(12));
    field_->setPlaceholderText(QStringLiteral("/path/to/folder"));
    // With a transparent base and white text, the painted ground shows through the field.
    QPalette palette = field_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::PlaceholderText, VexoGlassTokens::textMuted());
    field_->setPalette(palette);
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: white; }"));
    row->addWidget(field_, 1, Qt::AlignVCenter);
    // textEdited fires only for user edits, not for setText(), so writing the model's text back
    // does not echo out as edited.
    connect(field_, &QLineEdit::textEdited, this, &PanePathEditor::edited);
    connect(field_, &QLineEdit::returnPressed, this, &PanePathEditor::commitRequested);

    commit_ = new VexoSymbolButton(QStringLiteral("return"), PaneChipButton::symbolBox(10.5), TreskVisualStyle::cyanGlow(), this);
    commit_->setObjectName(QStringLiteral("pathCommitButton"));
    connect(commit_, &QAbstractButton::clicked, this, &PanePathEditor::commitRequested);
    row->addWidget(commit_, 0, Qt::AlignVCenter);

    leave_ = new VexoSymbolButton(QStringLiteral("xmark"), PaneChipButton::symbolBox(10), VexoGlassTokens::textMuted(), this);
    leave_->setObjectName(QStringLiteral("pathLeaveButton"));
    connect(leave_, &QAbstractButton::clicked, this, &PanePathEditor::leaveRequested);
    // Installed on the field, so Escape is seen while the field has focus.
    field_->installEventFilter(this);
    row->addWidget(leave_, 0, Qt::AlignVCenter);
}

void PanePathEditor::setText(const QString& text)
{
    // QLineEdit::setText moves the caret to the end, so equal text is skipped.
    if (field_->text() != text) {
        field_->setText(text);
    }
}

bool PanePathEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Taken before the window's shortcuts see it, so Escape never reaches a dialog or the list behind.
    if (watched == field_ && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare Escape is taken; with any modifier the key goes on as usual.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            if (event->type() == QEvent::KeyPress) {
                emit leaveRequested();
            }
            // On ShortcutOverride the event is accepted but not filtered, which tells Qt the field
            // wants the key rather than a shortcut. The KeyPress that follows emits leaveRequested
            // and is consumed.
            event->accept();
            return event->type() == QEvent::KeyPress;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PanePathEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // Ground first, then the border path inset inside the bounds, so the 1.1-pixel line is not
    // clipped at the widget's edges.
    painter.fillPath(vexoContinuousRoundedRect(bounds, kCornerRadius), vexoColorWithOpacity(Qt::black, kGroundOpacity));
    painter.setPen(QPen(vexoColorWithOpacity(TreskVisualStyle::accent(), kBorderOpacity), kBorderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(vexoInsideBorderPath(bounds, kCornerRadius, kBorderWidth));
}

} // namespace vexo::app
