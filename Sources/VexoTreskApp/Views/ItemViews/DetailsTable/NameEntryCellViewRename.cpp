// The name cell's in-place rename: the field over the name, its first selection and its end.
#include "VexoTreskApp/Views/ItemViews/DetailsTable/NameEntryCellView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskTableCellPainting.h"
#include "VexoTreskCore/Engine/ExplorerSupportEngine.h"

namespace vexo::app {

namespace {

int channel(double value) { return qRound(value * 255.0); }

} // namespace

QColor NameEntryCellView::renameFieldBackground() { return QColor(channel(0.06), channel(0.16), channel(0.32), channel(0.95)); }

QColor NameEntryCellView::renameFieldText() { return QColor(Qt::white); }

QLineEdit* NameEntryCellView::renameField() const
{
    // A field that has ended waits for its deletion; it is no longer the rename's.
    return renameEnded_ ? nullptr : qobject_cast<QLineEdit*>(field_.data());
}

bool NameEntryCellView::beginInlineRename(QAbstractItemView& view, const QModelIndex& index)
{
    const auto& visible = model_.pane().visibleEntries();
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= visible.size()) {
        return false;
    }
    const FileEntry& entry = visible[static_cast<std::size_t>(index.row())];
    if (entry.isVirtualArchiveEntry()) {
        return false;
    }
    if (field_) {
        // One rename at a time: the one running ends as a click elsewhere would end it.
        endRename(field_.data(), true);
    }
    activeEntry_ = entry;
    const TreskTableRow* row = model_.row(index.row());
    originalDisplayedName_ = row ? row->displayName : QString::fromStdString(entry.name());
    renameEnded_ = false;
    field_.clear();
    view.edit(index);
    QLineEdit* field = qobject_cast<QLineEdit*>(field_.data());
    if (!field) {
        renameEnded_ = true;
        activeEntry_.reset();
        return false;
    }
    // Measured on the field's own text, in the units it counts.
    const auto stem = ExplorerSupportEngine::stemSelectionRange(field->text().toStdString(), entry.isDirectory());
    field->setSelection(static_cast<int>(stem.location), static_cast<int>(stem.length));
    field->setFocus(Qt::OtherFocusReason);
    return true;
}

QWidget* NameEntryCellView::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("inlineRenameField"));
    field->setFrame(false);
    field->setFont(activeEntry_ && activeEntry_->isDirectory() ? folderFont_ : regularFont_);
    const QColor ground = renameFieldBackground();
    const QColor& accent = TreskVisualStyle::accent();
    field->setStyleSheet(QStringLiteral("QLineEdit { background: rgba(%1, %2, %3, %4); color: white; border: none;"
                                        " padding: 0 2px; selection-background-color: rgba(%5, %6, %7, 150);"
                                        " selection-color: white; }")
                             .arg(ground.red())
                             .arg(ground.green())
                             .arg(ground.blue())
                             .arg(ground.alpha())
                             .arg(accent.red())
                             .arg(accent.green())
                             .arg(accent.blue()));
    field_ = field;
    return field;
}

void NameEntryCellView::setEditorData(QWidget* editor, const QModelIndex&) const
{
    auto* field = qobject_cast<QLineEdit*>(editor);
    if (field && activeEntry_) {
        // The full name, extension included; a name that is not UTF-8 shows as its lossy decode.
        field->setText(QString::fromStdString(activeEntry_->name()));
    }
}

void NameEntryCellView::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const
{
    // The view asks for the field's data when it moves on (a new current row); that ends the rename too.
    if (auto* field = qobject_cast<QLineEdit*>(editor); field && !renameEnded_) {
        const_cast<NameEntryCellView*>(this)->finishRename(field->text());
    }
}

void NameEntryCellView::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex&) const
{
    const QRect cell = TreskTableCellPainting::contentRect(option);
    const int left = cell.left() + kIconInset + kIconSide + kNameGap - 3;
    const int height = std::min(cell.height(), 20);
    editor->setGeometry(left, cell.top() + (cell.height() - height) / 2, cell.right() + 1 - kBadgeInset - left, height);
}

bool NameEntryCellView::eventFilter(QObject* watched, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(watched);
    if (!editor || editor != field_.data()) {
        return QAbstractItemDelegate::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            endRename(editor, false);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            endRename(editor, true);
            return true;
        default:
            break;
        }
    } else if (event->type() == QEvent::ShortcutOverride) {
        // The ending keys belong to the field, not to a menu shortcut or the table's key map.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        const auto* focus = static_cast<QFocusEvent*>(event);
        // The field's own menu takes the focus for a moment; the rename goes on.
        if (focus->reason() == Qt::PopupFocusReason) {
            return false;
        }
        for (QWidget* holder = QApplication::focusWidget(); holder; holder = holder->parentWidget()) {
            if (holder == editor) {
                return false;
            }
        }
        endRename(editor, true);
        return false;
    }
    return QAbstractItemDelegate::eventFilter(watched, event);
}

void NameEntryCellView::endRename(QWidget* editor, bool commit)
{
    if (renameEnded_) {
        return;
    }
    if (commit) {
        if (auto* field = qobject_cast<QLineEdit*>(editor)) {
            finishRename(field->text());
        }
    }
    renameEnded_ = true;
    activeEntry_.reset();
    // The view closes the field and gives the table the focus back when the field had it.
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    field_.clear();
}

void NameEntryCellView::finishRename(const QString& typed)
{
    const std::optional<FileEntry> entry = activeEntry_;
    renameEnded_ = true;
    activeEntry_.reset();
    // A name that is not UTF-8 shows lossily; that text unchanged is the name unchanged.
    if (!entry || typed.isEmpty() || typed == QString::fromStdString(entry->name())) {
        return;
    }
    // Blanks alone, or the name with blanks around it, rename nothing: no reload would replace the text.
    const QString trimmed = typed.trimmed();
    if (!trimmed.isEmpty() && trimmed != QString::fromStdString(entry->name())) {
        pendingName_ = std::make_pair(entry->id(), typed);
    }
    emit renameCommitted(*entry, typed.toStdString());
}

} // namespace vexo::app
