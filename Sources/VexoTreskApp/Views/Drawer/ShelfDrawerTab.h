// The Drop Shelf tab: a hint with the shelf's buttons over the shelf's cards in one sideways-scrolling row,
// or the empty-shelf text. The whole tab takes drops of file URLs. Which items are folders is looked up
// off the GUI thread once per shelf change; until it is known a card shows its extension's file icon.
#pragma once

#include <QScrollArea>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VexoTreskApp/ViewModels/Runtime/ModelTask.h"

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class VexoStyledButton;

namespace vexo::app {

class RowActionPressGuard;
class ShelfCardView;
class TreskModelSignals;

class ShelfDrawerTab : public QWidget {
public:
    explicit ShelfDrawerTab(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    // For tests and a person's tools.
    QLabel* hintLabel() const { return hint_; }
    VexoStyledButton* stageButton() const { return stage_; }
    VexoStyledButton* copyButton() const { return copy_; }
    VexoStyledButton* moveButton() const { return move_; }
    VexoStyledButton* clearButton() const { return clear_; }
    QLabel* emptyLabel() const { return empty_; }
    QScrollArea* cardsArea() const { return cardsArea_; }
    const std::vector<ShelfCardView*>& cards() const { return cards_; }
    // Whether the folder flags of the shown shelf have arrived.
    bool folderFlagsKnown() const { return folderFlagsKnown_; }

    // The item is a folder (links not followed): what a file manager's directory flag says. None when it
    // cannot be read.
    static std::optional<bool> readFolderFlag(const std::string& path);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void rebuildCards();
    void applyFolderFlags(std::uint64_t generation, const std::vector<std::optional<bool>>& flags);
    void clearShelf();

    TreskModelSignals& modelSignals_;
    vexo::viewmodel::LifetimeToken lifetime_;
    std::uint64_t shelfGeneration_ = 0;
    bool folderFlagsKnown_ = false;
    QLabel* hint_ = nullptr;
    VexoStyledButton* stage_ = nullptr;
    VexoStyledButton* copy_ = nullptr;
    VexoStyledButton* move_ = nullptr;
    VexoStyledButton* clear_ = nullptr;
    QWidget* emptyBox_ = nullptr;
    QLabel* empty_ = nullptr;
    QScrollArea* cardsArea_ = nullptr;
    QWidget* cardsRow_ = nullptr;
    QHBoxLayout* cardsLayout_ = nullptr;
    std::vector<ShelfCardView*> cards_;
    RowActionPressGuard* pressGuard_ = nullptr;
};

} // namespace vexo::app
