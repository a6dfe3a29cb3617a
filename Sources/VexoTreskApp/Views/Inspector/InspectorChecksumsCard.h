// The inspector's checksums card: Calculate computes SHA-256, SHA-1 and MD5 in the background; each digest
// can be copied, and a pasted digest is checked against all three as it is typed. The verify text lives in
// the model; the field takes the model's text only when it differs from its own, so typing keeps the cursor.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "VexoTreskApp/Views/Inspector/InspectorCardFrame.h"
#include "VexoTreskCore/Models/InspectionModels.h"

class QLineEdit;
class VexoActivitySpinner;
class VexoTextLine;

namespace vexo::app {

class InspectorPlainButton;
class TreskModelSignals;

class InspectorChecksumsCard : public InspectorCardFrame {
public:
    enum class Verdict { none, match, mismatch };

    InspectorChecksumsCard(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    void refresh();

    // The verdict on `input` (trimmed of white space at both ends, lower-cased) against the three digests.
    static Verdict verdict(const std::string& input, const FileChecksumReport& report);

    QLabel* titleLabel() const { return title_; }
    InspectorPlainButton* calculateButton() const { return calculate_; }
    VexoActivitySpinner* spinner() const { return spinner_; }
    // Hidden until a checksum report is there.
    QWidget* resultArea() const { return results_; }
    // One per digest row: the row widget; its copy button.
    const std::vector<QWidget*>& hashRows() const { return hashRows_; }
    const std::vector<InspectorPlainButton*>& copyButtons() const { return copyButtons_; }
    const std::vector<VexoTextLine*>& digestLines() const { return digestLines_; }
    QLineEdit* verifyField() const { return field_; }
    // Hidden when there is no verdict.
    QWidget* verdictRow() const { return verdictRow_; }
    QLabel* verdictLabel() const { return verdictText_; }
    Verdict shownVerdict() const { return shownVerdict_; }

private:
    // One digest row: the label in a 48-point cell, the digest cut in the middle, a copy button.
    QWidget* hashRow(const QString& label, const QString& digest);
    void refreshComputing();
    void refreshReport();
    void refreshField();
    void refreshVerdict();

    TreskModelSignals& modelSignals_;
    QLabel* title_ = nullptr;
    InspectorPlainButton* calculate_ = nullptr;
    VexoActivitySpinner* spinner_ = nullptr;
    QWidget* results_ = nullptr;
    QWidget* hashBlock_ = nullptr;
    std::vector<QWidget*> hashRows_;
    std::vector<InspectorPlainButton*> copyButtons_;
    std::vector<VexoTextLine*> digestLines_;
    std::optional<FileChecksumReport> shownReport_;
    QLineEdit* field_ = nullptr;
    QWidget* verdictRow_ = nullptr;
    QWidget* verdictSymbol_ = nullptr;
    QLabel* verdictText_ = nullptr;
    Verdict shownVerdict_ = Verdict::none;
};

} // namespace vexo::app
