/*
 * A find and replace row bound to one MonospaceCodeTextView. It reads the editor's selection and
 * store, selects matches with setSelection, and replaces a selected match through insertText, the
 * editor's usual edit path. Searches start at the current selection and wrap once to the other end
 * of the text. Replace all is not done here: the bar only emits replaceAllRequested with both
 * texts and the case setting.
 */
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditFindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/MonospaceCodeTextView.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditTextSearch.h"
#include "VexoTreskApp/Views/Sheets/TreskSheetScaffold.h"

namespace {

QLineEdit* findBarField(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromUtf8(name));
    field->setFont(vexoMonospacedFont(11.5));
    return field;
}

// Buttons never take the focus, so clicking Next or Replace leaves the focus in the field that had
// it, and Return keeps working there.
VexoStyledButton* findBarButton(QWidget* parent, const char* name)
{
    VexoStyledButton* button = vexo::app::TreskSheetScaffold::secondaryButton(QString(), parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

QuickEditFindBar::QuickEditFindBar(MonospaceCodeTextView& editor, QWidget* parent)
    : QWidget(parent)
    , editor_(editor)
    , findField_(findBarField(this, "findText"))
    , replaceField_(findBarField(this, "replaceText"))
    , matchCase_(new QCheckBox(this))
    , previous_(findBarButton(this, "findPrevious"))
    , next_(findBarButton(this, "findNext"))
    , replace_(findBarButton(this, "replaceOne"))
    , replaceAll_(findBarButton(this, "replaceAll"))
{
    setObjectName(QStringLiteral("quickEditFindBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(vexoGlassInputField(findField_, 7, 8, 4), 3);
    row->addWidget(vexoGlassInputField(replaceField_, 7, 8, 4), 3);
    row->addWidget(previous_);
    row->addWidget(next_);
    row->addWidget(replace_);
    row->addWidget(replaceAll_);
    matchCase_->setObjectName(QStringLiteral("matchCase"));
    matchCase_->setFont(vexoSystemFont(11));
    vexo::app::TreskSheetScaffold::setLabelColor(matchCase_, Qt::white);
    row->addWidget(matchCase_);

    // Return in the find field searches forward. Return in the replace field acts like the Replace
    // button.
    connect(findField_, &QLineEdit::returnPressed, this, [this] { findNext(); });
    connect(replaceField_, &QLineEdit::returnPressed, this, [this] { replaceCurrent(); });
    connect(previous_, &QAbstractButton::clicked, this, [this] { findNext(true); });
    connect(next_, &QAbstractButton::clicked, this, [this] { findNext(); });
    connect(replace_, &QAbstractButton::clicked, this, [this] { replaceCurrent(); });
    connect(replaceAll_, &QAbstractButton::clicked, this, [this] { replaceAll(); });
    hide();
}

void QuickEditFindBar::retranslate(VexoLanguage language)
{
    const auto text = [language](const char* en, const char* tr) {
        return QString::fromStdString(vexoText(en, tr, language));
    };
    findField_->setPlaceholderText(text("Find", "Bul"));
    replaceField_->setPlaceholderText(text("Replace", "Değiştir"));
    previous_->setText(text("Previous", "Önceki"));
    next_->setText(text("Next", "Sonraki"));
    replace_->setText(text("Replace", "Değiştir"));
    replaceAll_->setText(text("Replace All", "Tümünü Değiştir"));
    matchCase_->setText(text("Match Case", "Büyük/Küçük Harf"));
}

void QuickEditFindBar::openBar()
{
    const QString selected = editor_.selectedText();
    // A selection over several lines is no search text.
    if (!selected.isEmpty() && !selected.contains(u'\n') && !selected.contains(u'\r')) {
        findField_->setText(selected);
    }
    // When the selection is empty or spans lines, the field keeps whatever was searched last.
    show();
    findField_->setFocus(Qt::ShortcutFocusReason);
    // Selecting the field's text lets typing replace the old search at once.
    findField_->selectAll();
}

void QuickEditFindBar::closeBar()
{
    hide();
    editor_.setFocus(Qt::OtherFocusReason);
}

Qt::CaseSensitivity QuickEditFindBar::sensitivity() const
{
    return matchCase_->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

bool QuickEditFindBar::findNext(bool backward)
{
    const QString needle = findField_->text();
    if (needle.isEmpty()) {
        return false;
    }
    const QuickEditTextStore& store = editor_.store();
    // A forward search starts at the selection's end and a backward one at its start, so a match
    // already selected is stepped over. With "ab ab" and the second "ab" (bytes 3 to 5) selected,
    // Next searches from 5.
    const std::size_t from = backward ? editor_.selectionStart() : editor_.selectionEnd();
    auto found = QuickEditTextSearch::find(store, needle, from, backward, sensitivity());
    if (!found) {
        // When nothing is found, the search runs again from the far end. In the example it runs
        // from 0 and selects bytes 0 to 2. If the selected match is the only one, this finds and
        // reselects it.
        found = QuickEditTextSearch::find(store, needle, backward ? store.size() : 0, backward, sensitivity());
    }
    if (!found) {
        return false;
    }
    // The anchor goes at the match's start and the caret at its end.
    editor_.setSelection(found->from, found->to);
    return true;
}

void QuickEditFindBar::replaceCurrent()
{
    // Only a selection equal to the find text under the current case setting is replaced. A first
    // press with no match selected therefore just finds one. With Match Case off, a selected "Foo"
    // counts as a match for "foo".
    if (editor_.hasSelection() && QString::compare(editor_.selectedText(), findField_->text(), sensitivity()) == 0) {
        editor_.insertText(replaceField_->text());
    }
    findNext();
}

void QuickEditFindBar::replaceAll()
{
    if (!findField_->text().isEmpty()) {
        emit replaceAllRequested(findField_->text(), replaceField_->text(), sensitivity());
    }
}

void QuickEditFindBar::keyPressEvent(QKeyEvent* event)
{
    // Escape that reaches the bar closes it, whether pressed on the bar itself or passed on by a
    // field. Other keys go to QWidget, which ignores them.
    if (event->key() == Qt::Key_Escape) {
        closeBar();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
