/*
 * Holds the composer's values and emits changed() only when a value really changes, so views
 * listening on it redraw only on real changes. The scalar and optional setters go through assign,
 * which compares before it writes. The screenshot list is handled by its own methods, each with
 * its own rule for emitting.
 */
#include "VexoKitUI/Design/VexoFeedbackSheetState.h"

#include <algorithm>

VexoFeedbackSheetState::VexoFeedbackSheetState() = default;

template <class T>
void VexoFeedbackSheetState::assign(T& field, T value)
{
    // Because of this check, a view that writes back the value it just read, such as a field
    // echoing its own text, emits nothing and cannot loop.
    if (field == value) {
        return;
    }
    field = std::move(value);
    emit changed();
}

void VexoFeedbackSheetState::setKind(VexoFeedbackKind kind) { assign(kind_, kind); }
void VexoFeedbackSheetState::setEmail(const std::string& email) { assign(email_, email); }
void VexoFeedbackSheetState::setSenderName(const std::string& name) { assign(senderName_, name); }
void VexoFeedbackSheetState::setSubject(const std::string& subject) { assign(subject_, subject); }
void VexoFeedbackSheetState::setMessage(const std::string& message) { assign(message_, message); }
void VexoFeedbackSheetState::setSubmitting(bool submitting) { assign(isSubmitting_, submitting); }
void VexoFeedbackSheetState::setErrorMessage(std::optional<std::string> message) { assign(errorMessage_, std::move(message)); }
void VexoFeedbackSheetState::setStatusHint(std::optional<std::string> hint) { assign(statusHint_, std::move(hint)); }
void VexoFeedbackSheetState::setReceipt(std::optional<VexoFeedbackReceipt> receipt) { assign(receipt_, std::move(receipt)); }

void VexoFeedbackSheetState::setScreenshots(std::vector<VexoFeedbackScreenshot> screenshots)
{
    // Only an empty-to-empty replacement is skipped. Any other list is stored and announced, even
    // one equal to the current list, because the entries are never compared.
    if (screenshots.empty() && screenshots_.empty()) {
        return;
    }
    screenshots_ = std::move(screenshots);
    emit changed();
}

void VexoFeedbackSheetState::appendScreenshot(VexoFeedbackScreenshot screenshot)
{
    // An append always emits. No count or duplicate id is checked here.
    screenshots_.push_back(std::move(screenshot));
    emit changed();
}

void VexoFeedbackSheetState::removeScreenshot(const std::string& id)
{
    // remove_if moves the kept entries forward in their order and returns the start of the
    // leftover tail. When nothing matched it returns end() and no signal is sent.
    const auto removed = std::remove_if(screenshots_.begin(), screenshots_.end(),
                                        [&](const VexoFeedbackScreenshot& shot) { return shot.id == id; });
    if (removed == screenshots_.end()) {
        return;
    }
    screenshots_.erase(removed, screenshots_.end());
    emit changed();
}
