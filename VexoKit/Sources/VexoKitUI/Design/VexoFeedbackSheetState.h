// What the feedback composer shows and sends: the note's fields, its screenshots, the send in progress, the
// error and hint rows and the receipt. GUI thread only; every change of a value emits changed().
#pragma once

#include <QObject>

#include <optional>
#include <string>
#include <vector>

#include "VexoKit/Cloud/VexoFeedbackService.h"

class VexoFeedbackSheetState : public QObject {
    Q_OBJECT

public:
    VexoFeedbackSheetState();

    VexoFeedbackKind kind() const { return kind_; }
    void setKind(VexoFeedbackKind kind);
    const std::string& email() const { return email_; }
    void setEmail(const std::string& email);
    const std::string& senderName() const { return senderName_; }
    void setSenderName(const std::string& name);
    const std::string& subject() const { return subject_; }
    void setSubject(const std::string& subject);
    const std::string& message() const { return message_; }
    void setMessage(const std::string& message);

    // In the order they were added.
    const std::vector<VexoFeedbackScreenshot>& screenshots() const { return screenshots_; }
    void setScreenshots(std::vector<VexoFeedbackScreenshot> screenshots);
    void appendScreenshot(VexoFeedbackScreenshot screenshot);
    // Removes every attachment with this id and keeps the others in order.
    void removeScreenshot(const std::string& id);

    bool isSubmitting() const { return isSubmitting_; }
    void setSubmitting(bool submitting);
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::optional<std::string> message);
    const std::optional<std::string>& statusHint() const { return statusHint_; }
    void setStatusHint(std::optional<std::string> hint);
    const std::optional<VexoFeedbackReceipt>& receipt() const { return receipt_; }
    void setReceipt(std::optional<VexoFeedbackReceipt> receipt);

signals:
    void changed();

private:
    template <class T>
    void assign(T& field, T value);

    VexoFeedbackKind kind_ = VexoFeedbackKind::feature;
    std::string email_;
    std::string senderName_;
    std::string subject_;
    std::string message_;
    std::vector<VexoFeedbackScreenshot> screenshots_;
    bool isSubmitting_ = false;
    std::optional<std::string> errorMessage_;
    std::optional<std::string> statusHint_;
    std::optional<VexoFeedbackReceipt> receipt_;
};
