// The spending-cap editor's own state: whether its panel is open, the two field texts and its messages.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "VexoKit/Cloud/VexoCreditsAccount.h"

class VexoBudgetEditorUIState : public QObject {
    Q_OBJECT

public:
    explicit VexoBudgetEditorUIState(QObject* parent = nullptr) : QObject(parent) {}

    bool isExpanded() const { return isExpanded_; }
    const QString& dailyLimitText() const { return dailyLimitText_; }
    const QString& monthlyLimitText() const { return monthlyLimitText_; }
    const std::optional<QString>& validationError() const { return validationError_; }
    const std::optional<QString>& savedNotice() const { return savedNotice_; }

    void setExpanded(bool expanded);
    void setDailyLimitText(const QString& text);
    void setMonthlyLimitText(const QString& text);
    void setValidationError(std::optional<QString> message);
    void setSavedNotice(std::optional<QString> message);

    // Both fields from the caps (empty for none or 0) and no validation message; the saved notice stays.
    void hydrate(const std::optional<VexoAppBudgetStatus>& budget);

signals:
    void changed();

private:
    template <class T>
    void assign(T& member, T value);

    bool isExpanded_ = false;
    QString dailyLimitText_;
    QString monthlyLimitText_;
    std::optional<QString> validationError_;
    std::optional<QString> savedNotice_;
};
