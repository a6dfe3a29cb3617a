// The current application's spending against its daily and monthly caps, and the account's budget
// warnings; read-only, drawn from the values it is given.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VexoKit/Cloud/VexoCreditsAccount.h"
#include "VexoKit/Localization/VexoLanguage.h"

class QLabel;
class QVBoxLayout;

class VexoAppBudgetSummaryBlock : public QWidget {
public:
    enum class Tone : std::uint8_t { success, warning, danger };

    // What one spending row shows.
    struct SpendRow {
        bool hasCap = false;
        double ratio = 0;
        // Rounded, at most 999; only with a cap.
        std::int64_t percent = 0;
        std::string amountText;
        Tone tint = Tone::success;
    };

    VexoAppBudgetSummaryBlock(std::string appName, std::optional<VexoAppBudgetStatus> budget,
                              std::vector<VexoBudgetWarning> warnings, VexoLanguage language,
                              QWidget* parent = nullptr);

    // New values from the embedding view, shown in place.
    void setContent(std::string appName, std::optional<VexoAppBudgetStatus> budget,
                    std::vector<VexoBudgetWarning> warnings);

    const std::string& appName() const { return appName_; }
    const std::optional<VexoAppBudgetStatus>& budget() const { return budget_; }
    const std::vector<VexoBudgetWarning>& warnings() const { return warnings_; }
    VexoLanguage language() const { return language_; }

    static SpendRow spendRow(double spent, std::optional<double> limit, std::optional<double> ratio,
                             VexoLanguage language);
    static QColor toneColor(Tone tone);

private:
    class Badge;
    class SpendRowView;
    class WarningRow;

    void sync();

    std::string appName_;
    std::optional<VexoAppBudgetStatus> budget_;
    std::vector<VexoBudgetWarning> warnings_;
    VexoLanguage language_;

    QLabel* title_;
    Badge* badge_;
    SpendRowView* today_;
    SpendRowView* month_;
    QLabel* noCap_;
    QWidget* warningList_;
    QVBoxLayout* warningLayout_;
};
