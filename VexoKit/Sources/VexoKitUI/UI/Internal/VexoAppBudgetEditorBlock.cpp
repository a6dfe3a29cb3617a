/*
 * Builds a header row that opens and closes a panel holding daily and monthly cap fields, a
 * message line, and Save and Clear buttons. The widgets are always drawn from two sources: its own
 * VexoBudgetEditorUIState and the shared credits store. Typing, clicks and store replies only
 * change the UI state or the store. Each such change marks the observer dirty, and the observer's
 * later pass calls sync(), which rewrites every widget from those two sources. Opening the panel
 * loads the fields from the store's current budget. Save parses both fields before calling the
 * store, and Clear asks the store to delete the caps.
 */
#include "VexoKitUI/UI/Internal/VexoAppBudgetEditorBlock.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoKitUI/UI/Internal/VexoBudgetEditorUIState.h"
#include "VexoKitUI/UI/Internal/VexoCreditsUIFormatter.h"
#include "VexoKitUI/UI/Internal/VexoCreditsViewParts.h"
#include "VexoKitUI/UI/VexoStoreObserver.h"

using namespace VexoCreditsViewParts;

// The observer's callback is sync(), so event handlers never touch the view directly. They change
// state, and sync() redraws from it.
VexoAppBudgetEditorBlock::VexoAppBudgetEditorBlock(std::shared_ptr<VexoCreditsAccountStore> store,
                                                   VexoLanguage language, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), language_(language), uiState_(new VexoBudgetEditorUIState(this)),
      observer_(new VexoStoreObserver([this] { sync(); }, this))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    toggle_ = new VexoPlainRowButton(this);
    toggle_->setObjectName("toggle");
    auto* toggleRow = new QHBoxLayout(toggle_);
    toggleRow->setContentsMargins(0, 0, 0, 0);
    toggleRow->setSpacing(6);
    chevron_ = symbolLabel("chevron.right", 10, VexoGlassTokens::textSecondary(), toggle_);
    chevron_->setObjectName("chevron");
    auto* title = plainLabel(vexoSystemFont(11.5, QFont::DemiBold), VexoGlassTokens::textPrimary(), toggle_);
    title->setObjectName("title");
    title->setText(text("App Spending Caps", "Uygulama Harcama Limitleri", language_));
    toggleAction_ = plainLabel(vexoSystemFont(11, QFont::Medium), VexoGlassTokens::textSecondary(), toggle_);
    toggleAction_->setObjectName("toggleAction");
    passClicksThrough({chevron_, title, toggleAction_});
    toggleRow->addWidget(chevron_, 0, Qt::AlignVCenter);
    toggleRow->addWidget(title, 0, Qt::AlignVCenter);
    toggleRow->addStretch(1);
    toggleRow->addWidget(toggleAction_, 0, Qt::AlignVCenter);
    stack->addWidget(toggle_);
    connect(toggle_, &QAbstractButton::clicked, this, [this] { toggle(); });

    panel_ = new VexoSubtleGlassPanel(this);
    panel_->setObjectName("panel");
    auto* panelStack = new QVBoxLayout(panel_);
    panelStack->setContentsMargins(10, 10, 10, 10);
    panelStack->setSpacing(8);

    auto* fields = new QHBoxLayout;
    fields->setSpacing(8);
    // Builds one column with a caption over a field and adds it to `fields` with stretch 1, so
    // both columns share the width evenly. It returns the line edit so the caller can keep it. A
    // blank field stands for no cap, which the placeholder shows.
    const auto addColumn = [&](const QString& caption, const char* name) {
        auto* column = new QVBoxLayout;
        column->setSpacing(3);
        auto* label = plainLabel(vexoSystemFont(10.5, QFont::Medium), VexoGlassTokens::textSecondary(), panel_);
        label->setText(caption);
        column->addWidget(label);
        auto* field = new QLineEdit(panel_);
        field->setObjectName(name);
        field->setPlaceholderText(text("Unlimited", "Limitsiz", language_));
        column->addWidget(vexoGlassInputField(field, 8, 8, 5));
        fields->addLayout(column, 1);
        return field;
    };
    dailyField_ = addColumn(text("Daily Cap (cr)", "Günlük Limit (kr)", language_), "dailyField");
    monthlyField_ = addColumn(text("Monthly Cap (cr)", "Aylık Limit (kr)", language_), "monthlyField");
    panelStack->addLayout(fields);
    // textEdited fires only for the user's own typing, not for setText(). So sync() writing a
    // field never feeds back into the UI state.
    connect(dailyField_, &QLineEdit::textEdited, uiState_, &VexoBudgetEditorUIState::setDailyLimitText);
    connect(monthlyField_, &QLineEdit::textEdited, uiState_, &VexoBudgetEditorUIState::setMonthlyLimitText);

    message_ = plainLabel(vexoSystemFont(11), VexoGlassTokens::danger(), panel_);
    message_->setObjectName("message");
    message_->setWordWrap(true);
    panelStack->addWidget(message_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    save_ = new VexoStyledButton(text("Save Caps", "Limitleri Kaydet", language_), VexoPrimaryButtonStyle{}, panel_);
    save_->setObjectName("saveButton");
    QColor spinnerColor(0, 0, 0);
    spinnerColor.setAlphaF(0.7f);
    spinner_ = new VexoActivitySpinner(10, spinnerColor);
    spinner_->setObjectName("saveSpinner");
    // Hidden until sync() sees the store saving. It sits inside the Save button, 5 points before
    // its title.
    spinner_->hide();
    save_->setLeadingWidget(spinner_, 5);
    connect(save_, &QAbstractButton::clicked, this, [this] { saveCaps(); });
    clear_ = new VexoStyledButton(text("Clear", "Kaldır", language_), VexoGlassButtonStyle{false}, panel_);
    clear_->setObjectName("clearButton");
    connect(clear_, &QAbstractButton::clicked, this, [this] { removeCaps(); });
    buttons->addWidget(save_);
    buttons->addWidget(clear_);
    buttons->addStretch(1);
    panelStack->addLayout(buttons);
    stack->addWidget(panel_);

    // A UI-state change only marks the observer dirty, so the redraw happens on the observer's
    // later pass rather than inside the setter. The store's objectWillChange is wired the same way
    // through observe().
    connect(uiState_, &VexoBudgetEditorUIState::changed, observer_, [this] { observer_->markDirty(); });
    observer_->observe(store_, store_->objectWillChange);
    // Draws the starting state at once instead of waiting for the first change.
    sync();
}

VexoAppBudgetEditorBlock::~VexoAppBudgetEditorBlock() = default;

void VexoAppBudgetEditorBlock::syncNow()
{
    // Runs the pending pass now, so sync() reflects every state and store change made so far.
    observer_->flush();
}

void VexoAppBudgetEditorBlock::toggle()
{
    // Only on opening: the fields are filled anew from the store's current budget and an old saved
    // notice is cleared. Closing leaves the typed text and messages in the state.
    if (!uiState_->isExpanded()) {
        uiState_->hydrate(store_->currentAppBudget());
        uiState_->setSavedNotice(std::nullopt);
    }
    uiState_->setExpanded(!uiState_->isExpanded());
}

void VexoAppBudgetEditorBlock::saveCaps()
{
    // Both messages are cleared first, so an old error or notice never sits beside a new outcome.
    // If either field fails to parse, only the validation error is set and the store is not
    // called.
    uiState_->setValidationError(std::nullopt);
    uiState_->setSavedNotice(std::nullopt);
    const auto daily = VexoCreditsUIFormatter::parseLimitInput(uiState_->dailyLimitText().toStdString());
    const auto monthly = VexoCreditsUIFormatter::parseLimitInput(uiState_->monthlyLimitText().toStdString());
    if (!daily.valid || !monthly.valid) {
        uiState_->setValidationError(text("Enter valid non-negative numbers (or leave blank for unlimited).",
                                          "Geçerli, negatif olmayan sayılar girin (limitsiz için boş bırakın).",
                                          language_));
        return;
    }
    // The store answers later through the callback. The QPointer becomes null if this widget is
    // destroyed first, and the callback then does nothing. A failed save sets no message.
    const QPointer<VexoAppBudgetEditorBlock> self(this);
    store_->saveAppBudget(std::nullopt, daily.value, monthly.value, std::nullopt, [self](bool saved) {
        if (self && saved) {
            self->uiState_->setSavedNotice(text("App limits updated.", "Uygulama limitleri güncellendi.",
                                                self->language_));
        }
    });
}

void VexoAppBudgetEditorBlock::removeCaps()
{
    const QPointer<VexoAppBudgetEditorBlock> self(this);
    // On success the fields are emptied as well, because a removed cap reads as blank, meaning
    // unlimited. On failure nothing in the state changes.
    store_->deleteAppBudget(std::nullopt, [self](bool removed) {
        if (self && removed) {
            self->uiState_->setDailyLimitText(QString());
            self->uiState_->setMonthlyLimitText(QString());
            self->uiState_->setValidationError(std::nullopt);
            self->uiState_->setSavedNotice(text("Caps removed.", "Limitler kaldırıldı.", self->language_));
        }
    });
}

void VexoAppBudgetEditorBlock::sync()
{
    const bool expanded = uiState_->isExpanded();
    // The chevron points down while the panel is open and right while it is closed. The action
    // text says Hide or Edit to match.
    setSymbol(chevron_, expanded ? "chevron.down" : "chevron.right", 10, VexoGlassTokens::textSecondary());
    toggleAction_->setText(expanded ? text("Hide", "Gizle", language_) : text("Edit", "Düzenle", language_));
    panel_->setVisible(expanded);

    // Only a new text from the state is written: what the user types is already there.
    if (dailyField_->text() != uiState_->dailyLimitText()) {
        dailyField_->setText(uiState_->dailyLimitText());
    }
    if (monthlyField_->text() != uiState_->monthlyLimitText()) {
        monthlyField_->setText(uiState_->monthlyLimitText());
    }

    // The validation error takes the single message line ahead of the saved notice, in the danger
    // colour. With neither, the line is hidden.
    if (const auto& error = uiState_->validationError()) {
        message_->setText(*error);
        setTextColor(message_, VexoGlassTokens::danger());
        message_->show();
    } else if (const auto& notice = uiState_->savedNotice()) {
        message_->setText(*notice);
        setTextColor(message_, VexoGlassTokens::success());
        message_->show();
    } else {
        message_->hide();
    }

    // While the store saves, the spinner shows and both buttons are disabled, so no second save or
    // delete can start meanwhile. Clear appears only when the current budget has at least one
    // limit to remove.
    const bool saving = *store_->isSavingBudget;
    spinner_->setVisible(saving);
    save_->setEnabled(!saving);
    const auto budget = store_->currentAppBudget();
    clear_->setVisible(budget && budget->hasAnyLimit());
    clear_->setEnabled(!saving);
}
