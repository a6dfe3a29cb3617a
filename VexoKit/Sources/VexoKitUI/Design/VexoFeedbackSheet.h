// The feedback composer: the user picks what a note is about, writes it, attaches up to five screenshots and
// sends it to the maker's feedback service; a receipt with the service's reference code replaces the form
// after a successful send. A host builds it and presents it as it likes; it never closes itself.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "VexoKit/Cloud/VexoFeedbackService.h"
#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/Utilities/VexoAppVersion.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoFeedbackProminentButton.h"
#include "VexoKitUI/Design/VexoFeedbackScreenshotsCard.h"
#include "VexoKitUI/Design/VexoFeedbackSheetState.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"

class VexoFeedbackSheet : public QWidget {
    Q_OBJECT

public:
    using OnClose = std::function<void()>;

    // Without onClose there is no close button, no Escape and no "Done": only the host closes the sheet.
    VexoFeedbackSheet(std::string appName, VexoAppVersion version, VexoProductPalette palette, VexoLanguage language,
                      std::optional<std::string> baseURL, OnClose onClose, QWidget* parent = nullptr);
    ~VexoFeedbackSheet() override;

    const std::string& appName() const { return appName_; }
    const VexoAppVersion& version() const { return version_; }
    VexoProductPalette palette() const { return palette_; }
    VexoLanguage language() const { return language_; }
    const std::optional<std::string>& baseURL() const { return baseURL_; }
    // Shared with a send still running, which writes its outcome here even after the sheet has gone.
    const std::shared_ptr<VexoFeedbackSheetState>& uiState() const { return state_; }

    // Sends a copy of the note as it is now; the fields stay editable meanwhile.
    void submitFeedback();
    // Attaches the clipboard's image.
    void pasteFromClipboard();
    // Attaches image files chosen in a modal file dialog, in the order the dialog returns them.
    void pickScreenshotsFromDisk();

    // The sheet's parts.
    QAbstractButton* kindChip(VexoFeedbackKind kind) const { return chips_.at(kind); }
    QLineEdit* emailField() const { return email_; }
    QLineEdit* senderNameField() const { return senderName_; }
    QLineEdit* subjectField() const { return subject_; }
    QPlainTextEdit* messageEditor() const { return message_; }
    QAbstractButton* closeButton() const { return close_; }
    VexoStyledButton* browserButton() const { return browser_; }
    VexoFeedbackProminentButton* sendButton() const { return send_; }
    QWidget* composerForm() const { return form_; }
    QWidget* errorRow() const { return errorRow_; }
    QLabel* errorLabel() const { return errorLabel_; }
    VexoFeedbackScreenshotsCard* screenshotsCard() const { return screenshots_; }
    QWidget* receiptCard() const { return receipt_; }
    QLabel* receiptMessageLabel() const { return receiptMessage_; }
    QLabel* referenceLabel() const { return reference_; }
    QLabel* attachmentsLabel() const { return attachments_; }
    VexoStyledButton* sendAnotherButton() const { return sendAnother_; }
    VexoFeedbackProminentButton* doneButton() const { return done_; }
    QScrollArea* scrollArea() const { return scroll_; }

private:
    QWidget* buildHeader();
    QWidget* buildKindsCard();
    QWidget* buildFieldsCard();
    QWidget* buildErrorRow();
    QWidget* buildFooter();
    QWidget* buildReceiptCard();
    QString text(std::string_view en, std::string_view tr) const;
    void startNewNote();
    void syncFromState();

    std::string appName_;
    VexoAppVersion version_;
    VexoProductPalette palette_;
    VexoLanguage language_;
    std::optional<std::string> baseURL_;
    OnClose onClose_;
    std::shared_ptr<VexoFeedbackSheetState> state_;

    QScrollArea* scroll_ = nullptr;
    std::map<VexoFeedbackKind, QAbstractButton*> chips_;
    QLineEdit* email_ = nullptr;
    QLineEdit* senderName_ = nullptr;
    QLineEdit* subject_ = nullptr;
    QPlainTextEdit* message_ = nullptr;
    QAbstractButton* close_ = nullptr;
    VexoStyledButton* browser_ = nullptr;
    VexoFeedbackProminentButton* send_ = nullptr;
    QWidget* form_ = nullptr;
    QWidget* errorRow_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    VexoFeedbackScreenshotsCard* screenshots_ = nullptr;
    QWidget* receipt_ = nullptr;
    QLabel* receiptMessage_ = nullptr;
    QLabel* reference_ = nullptr;
    QLabel* attachments_ = nullptr;
    VexoStyledButton* sendAnother_ = nullptr;
    VexoFeedbackProminentButton* done_ = nullptr;
};
