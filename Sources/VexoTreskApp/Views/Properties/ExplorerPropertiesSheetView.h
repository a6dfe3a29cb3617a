// The properties dialog of one item: the header with its icon, name field and folder, the General,
// Security & chmod and Hashes & xattr tabs, and the footer with Copy Path and OK. It always shows the
// inspection report the model publishes; every change it offers is made at once by a model operation, except
// the typed name, which Return or OK applies.
#pragma once

#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskCore/Models/InspectionModels.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedLayout;
class VexoStyledButton;

namespace vexo::app {

class PropertiesTabButton;

enum class PropertiesDialogTab { general, security, details };

// What one presentation of the dialog keeps: the tab on show and the text of the name field.
struct PropertiesDialogState {
    PropertiesDialogTab selectedTab = PropertiesDialogTab::general;
    std::string draftName;
};

class ExplorerPropertiesSheetView : public QWidget {
    Q_OBJECT

public:
    ExplorerPropertiesSheetView(TreskModelSignals& modelSignals, QWidget* parent = nullptr);
    ~ExplorerPropertiesSheetView() override;

    static constexpr int kWidth = 540;
    static constexpr int kHeight = 500;

    const PropertiesDialogState& state() const { return state_; }
    // The page of the selected tab, rebuilt on every change it shows; null without a report.
    QWidget* page() const { return page_; }
    QLineEdit* nameField() const { return nameField_; }

    // The permission bits as the dialog writes them: three octal digits.
    static std::string octalModeText(std::uint16_t mode);
    // The mode a click on the matrix cell of `bit` in the row of `shift` asks for.
    static std::uint16_t flippedMode(std::uint16_t mode, std::uint16_t bit, int shift);

signals:
    // The sheet is done (cancelled or carried out) and asks its host to close it.
    void closed();

private:
    void buildEmptyLayout();
    void buildReportLayout();
    PropertiesTabButton* tabButton(PropertiesDialogTab tab, const QString& title, const QString& symbol);
    void selectTab(PropertiesDialogTab tab);

    // Follows the model: which layout shows, the header, the texts and the page.
    void showReport();
    void retranslate();
    void rebuildPage();

    QWidget* generalTab(const FileInspectionReport& report);
    QWidget* securityTab(const FileInspectionReport& report);
    void chmodRow(QGridLayout* grid, int row, const QString& label, int shift, std::uint16_t mode);
    QWidget* detailsTab(const FileInspectionReport& report);
    static QWidget* propRow(const QString& label, const QString& value);

    void applyRenameIfChanged(const FileInspectionReport& report);
    // After a rename made here lands, the renamed item becomes the dialog's subject.
    void followRename();
    void copyPath(const FileInspectionReport& report);

    std::string text(const char* en, const char* tr) const;
    QString qtext(const char* en, const char* tr) const;

    vexo::viewmodel::TreskStudioViewModel& viewModel_;
    TreskModelSignals& modelSignals_;
    PropertiesDialogState state_;

    QStackedLayout* stack_ = nullptr;
    QWidget* emptyLayout_ = nullptr;
    QLabel* emptyText_ = nullptr;
    VexoStyledButton* closeButton_ = nullptr;
    QWidget* reportLayout_ = nullptr;
    bool nameFilled_ = false;
    QLabel* iconLabel_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QLabel* folderLabel_ = nullptr;
    PropertiesTabButton* tabButtons_[3] = {nullptr, nullptr, nullptr};
    QScrollArea* scrollArea_ = nullptr;
    QWidget* page_ = nullptr;
    VexoStyledButton* copyPathButton_ = nullptr;
    VexoStyledButton* okButton_ = nullptr;

    // A rename asked for here that has not landed yet: the old path, the new name, and how many renames of
    // the old path the undo list held when it was asked for.
    struct PendingRename {
        std::string fromURL;
        std::string newName;
        bool isDirectory = false;
        std::size_t renamesBefore = 0;
    };
    std::optional<PendingRename> pendingRename_;
};

} // namespace vexo::app
