// The button that opens the maker's feedback web form in the browser for the application showing it, in one of
// two looks: a small bordered capsule with the symbol alone, or a labelled glass button. It holds no state and
// makes no request itself.
#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>

#include "VexoKit/Cloud/VexoFeedbackService.h"
#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/Utilities/VexoAppVersion.h"

// Declaration order is the order of the cases.
enum class VexoFeedbackButtonStyle : std::uint8_t { compactIcon, labeledPill };

class VexoFeedbackButton : public QWidget {
public:
    VexoFeedbackButton(std::string appName, VexoAppVersion version, VexoFeedbackKind kind, VexoLanguage language,
                       VexoFeedbackButtonStyle style, std::optional<std::string> baseURL, QWidget* parent = nullptr);

    const std::string& appName() const { return appName_; }
    const VexoAppVersion& version() const { return version_; }
    VexoFeedbackKind kind() const { return kind_; }
    VexoLanguage language() const { return language_; }
    VexoFeedbackButtonStyle buttonStyle() const { return style_; }
    const std::optional<std::string>& baseURL() const { return baseURL_; }

    // A host whose language changes hands the new one on; the texts follow.
    void setLanguage(VexoLanguage language);

    // The clickable part: the capsule of the compact look, the glass button of the labelled one.
    QAbstractButton* button() const { return button_; }

    // What every way of activating either look runs: the web form in the default browser.
    void openFeedback() const;

    static QString title(VexoLanguage language);
    static QString hint(VexoLanguage language);
    static constexpr char kSymbolName[] = "bubble.left.and.exclamationmark.bubble.right";

private:
    void applyTexts();

    std::string appName_;
    VexoAppVersion version_;
    VexoFeedbackKind kind_;
    VexoLanguage language_;
    VexoFeedbackButtonStyle style_;
    std::optional<std::string> baseURL_;
    QAbstractButton* button_ = nullptr;
};
