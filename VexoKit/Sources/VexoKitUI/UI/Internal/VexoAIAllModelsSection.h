// The AI settings card's list of every model: a disclosure holding a search field, the filter chips and a
// scrolling list of bounded height whose rows choose a model when clicked.
#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <vector>

#include "VexoKit/Cloud/VexoAIClient.h"
#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKitUI/UI/Internal/VexoUnifiedModelRowItem.h"

class QLabel;
class QLineEdit;
class QListView;
class VexoAIDisclosureCard;
class VexoAIModelListModel;
class VexoAIModelRowDelegate;
class VexoAIUnifiedSettingsUIState;
class VexoPlainRowButton;

class VexoAIAllModelsSection : public QWidget {
public:
    static constexpr int kMinimumListHeight = 160;
    static constexpr int kMaximumListHeight = 260;

    VexoAIAllModelsSection(const QColor& accentColor, VexoAIUnifiedSettingsUIState* uiState, QWidget* parent = nullptr);
    ~VexoAIAllModelsSection() override;

    // `rowsChanged` hands the rows to the list anew; otherwise only the filter, texts and marks follow.
    void sync(const std::vector<VexoUnifiedModelRowItem>& rows, bool rowsChanged, const VexoAIConfig& config,
              VexoLanguage language);
    // A row was clicked.
    std::function<void(const VexoUnifiedModelRowItem&)> onChoose;

    VexoAIDisclosureCard* disclosure() const { return disclosure_; }
    QLineEdit* searchField() const { return searchField_; }
    QListView* list() const;
    VexoAIModelListModel* listModel() const { return model_; }

private:
    class ChipButton;
    class SearchBox;
    class ModelList;

    void fitListHeight();

    QColor accentColor_;
    VexoAIUnifiedSettingsUIState* uiState_;
    VexoAIConfig config_;
    VexoAIDisclosureCard* disclosure_;
    QLineEdit* searchField_;
    VexoPlainRowButton* clearButton_;
    std::vector<ChipButton*> chips_;
    ModelList* list_;
    VexoAIModelListModel* model_;
    VexoAIModelRowDelegate* delegate_;
    QLabel* emptyText_;
};
