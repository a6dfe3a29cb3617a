// The AI settings card's own state while it lives: the model list's search and chip, the typed key and its
// feedback, and which sections are open. Nothing of it is stored.
#pragma once

#include <QString>

#include <optional>

#include "VexoKitUI/UI/Internal/VexoAIModelFilterCategory.h"
#include "VexoKitUI/UI/Internal/VexoLanguageAwareUIState.h"

// How the line under the key field reads: a done step, a row kept from a key's service, a failed save.
enum class VexoAIKeyFeedbackTone { success, warning, danger };

class VexoAIUnifiedSettingsUIState : public VexoLanguageAwareUIState {
    Q_OBJECT

public:
    using VexoLanguageAwareUIState::VexoLanguageAwareUIState;

    const QString& searchQuery() const { return searchQuery_; }
    VexoAIModelFilterCategory selectedCategory() const { return selectedCategory_; }
    const QString& apiKeyInput() const { return apiKeyInput_; }
    const std::optional<QString>& apiKeyFeedback() const { return apiKeyFeedback_; }
    VexoAIKeyFeedbackTone apiKeyFeedbackTone() const { return apiKeyFeedbackTone_; }
    bool showBudgetEditor() const { return showBudgetEditor_; }
    bool showAllModels() const { return showAllModels_; }
    bool showOwnKeySection() const { return showOwnKeySection_; }
    bool showAdvancedSettings() const { return showAdvancedSettings_; }

    void setSearchQuery(const QString& query) { assign(searchQuery_, query); }
    void setSelectedCategory(VexoAIModelFilterCategory category) { assign(selectedCategory_, category); }
    void setApiKeyInput(const QString& input) { assign(apiKeyInput_, input); }
    void setApiKeyFeedback(std::optional<QString> feedback,
                           VexoAIKeyFeedbackTone tone = VexoAIKeyFeedbackTone::success)
    {
        const bool toneChanged = tone != apiKeyFeedbackTone_;
        apiKeyFeedbackTone_ = tone;
        if (!assign(apiKeyFeedback_, std::move(feedback)) && toneChanged) {
            emit changed();
        }
    }
    void setShowBudgetEditor(bool show) { assign(showBudgetEditor_, show); }
    void setShowAllModels(bool show) { assign(showAllModels_, show); }
    void setShowOwnKeySection(bool show) { assign(showOwnKeySection_, show); }
    void setShowAdvancedSettings(bool show) { assign(showAdvancedSettings_, show); }

signals:
    // After any member took a new value.
    void changed();

private:
    template <class T>
    bool assign(T& member, T value)
    {
        if (member != value) {
            member = std::move(value);
            emit changed();
            return true;
        }
        return false;
    }

    QString searchQuery_;
    VexoAIModelFilterCategory selectedCategory_ = VexoAIModelFilterCategory::all;
    QString apiKeyInput_;
    std::optional<QString> apiKeyFeedback_;
    VexoAIKeyFeedbackTone apiKeyFeedbackTone_ = VexoAIKeyFeedbackTone::success;
    bool showBudgetEditor_ = false;
    bool showAllModels_ = false;
    bool showOwnKeySection_ = false;
    bool showAdvancedSettings_ = false;
};
