/*
 * Holds the budget editor's panel flag, the two limit texts and its two optional messages. Each
 * setter goes through assign, so changed() fires once for each call that really alters a field.
 * hydrate refills both limit texts from a budget status through the credits formatter and clears
 * the validation message, and it can fire up to three signals in a row.
 */
#include "VexoKitUI/UI/Internal/VexoBudgetEditorUIState.h"

#include "VexoKitUI/UI/Internal/VexoCreditsUIFormatter.h"

template <class T>
void VexoBudgetEditorUIState::assign(T& member, T value)
{
    // Equal values return early, so listeners hear nothing when a field is set to what it already
    // holds.
    if (member != value) {
        member = std::move(value);
        emit changed();
    }
}

void VexoBudgetEditorUIState::setExpanded(bool expanded) { assign(isExpanded_, expanded); }
void VexoBudgetEditorUIState::setDailyLimitText(const QString& text) { assign(dailyLimitText_, text); }
void VexoBudgetEditorUIState::setMonthlyLimitText(const QString& text) { assign(monthlyLimitText_, text); }
void VexoBudgetEditorUIState::setValidationError(std::optional<QString> message)
{
    assign(validationError_, std::move(message));
}
void VexoBudgetEditorUIState::setSavedNotice(std::optional<QString> message) { assign(savedNotice_, std::move(message)); }

void VexoBudgetEditorUIState::hydrate(const std::optional<VexoAppBudgetStatus>& budget)
{
    const auto field = [](std::optional<double> cap) {
        return QString::fromStdString(VexoCreditsUIFormatter::editableNumberText(cap));
    };
    // With no budget both caps are nullopt, and editableNumberText turns nullopt into an empty
    // field.
    setDailyLimitText(field(budget ? budget->dailyLimitCredits : std::nullopt));
    setMonthlyLimitText(field(budget ? budget->monthlyLimitCredits : std::nullopt));
    setValidationError(std::nullopt);
}
