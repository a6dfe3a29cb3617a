// The connect-to-server sheet: an address typed or picked from the scheme chips and the recent servers,
// handed to the model, which mounts or opens it. The sheet validates nothing; it shows the model's error
// line or closes.
#pragma once

#include <QLineEdit>

#include <optional>
#include <string>
#include <vector>

#include "VexoTreskApp/Views/Sheets/TreskSheetScaffold.h"

class VexoStyledButton;

namespace vexo::viewmodel {
class TreskStudioViewModel;
}

namespace vexo::app {

class TreskModelSignals;
class RecentServerRowButton;

// What one showing of the sheet holds; a new showing starts fresh.
struct ConnectServerSheetState {
    std::string serverAddress = "smb://";
    std::optional<std::string> errorMessage;
};

class ConnectToServerSheetView : public TreskSheetScaffold {
    Q_OBJECT

public:
    ConnectToServerSheetView(TreskModelSignals& modelSignals, std::vector<std::string> protocolPrefixes,
                             QWidget* parent = nullptr);
    ~ConnectToServerSheetView() override;

    static constexpr int kWidth = 500;
    static constexpr int kHeight = 320;
    static constexpr int kShownRecentServers = 5;
    static constexpr const char* kAddressPlaceholder = "smb://fileserver.local/Shared";

    // The chip's prefix put in place of everything up to the first "://" (or before the whole address).
    static std::string replacingScheme(const std::string& address, const std::string& prefix);
    // Whether the address, lower-cased in ASCII, starts with the prefix.
    static bool chipIsActive(const std::string& address, const std::string& prefix);

    const ConnectServerSheetState& state() const { return local_; }

    QLabel* titleLabel() const { return title_.title; }
    QLabel* subtitleLabel() const { return title_.subtitle; }
    const std::vector<VexoStyledButton*>& chips() const { return chips_; }
    QLineEdit* addressField() const { return addressField_; }
    QLabel* errorLabel() const { return errorLabel_; }
    QWidget* recentSection() const { return recentSection_; }
    QLabel* recentHeading() const { return recentHeading_; }
    const std::vector<RecentServerRowButton*>& recentRows() const { return recentRows_; }
    VexoStyledButton* cancelButton() const { return cancel_; }
    VexoStyledButton* connectButton() const { return connect_; }

signals:
    // The sheet is done (cancelled or carried out) and asks its host to close it.
    void closed();

private:
    void retranslate();
    void setAddress(const std::string& address);
    void refreshChips();
    void refreshError();
    void rebuildRecentRows();
    void connectNow();

    vexo::viewmodel::TreskStudioViewModel& viewModel_;
    std::vector<std::string> protocolPrefixes_;
    TreskModelSignals* modelSignals_;
    ConnectServerSheetState local_;
    TitleRow title_;
    std::vector<VexoStyledButton*> chips_;
    QLineEdit* addressField_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QWidget* recentSection_ = nullptr;
    QLabel* recentHeading_ = nullptr;
    std::vector<RecentServerRowButton*> recentRows_;
    VexoStyledButton* cancel_ = nullptr;
    VexoStyledButton* connect_ = nullptr;
};

} // namespace vexo::app
