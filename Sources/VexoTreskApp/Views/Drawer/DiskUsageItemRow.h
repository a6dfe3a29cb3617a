// One row of the disk usage panel: the item's colour dot, its symbol, name, share bar, percentage and size,
// the open-and-analyse button (folders only) and the trash button. A row stands for one place in the
// report's order and keeps that place's colour; a new report hands it a new item.
#pragma once

#include <QWidget>

#include <cstddef>
#include <string>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoTreskCore/Engine/DiskSpaceAnalyzer.h"

class QLabel;

namespace vexo::app {

class DiskUsageShareBar;
class InspectorPlainButton;
class SheetElidedLabel;

class DiskUsageItemRow : public QWidget {
    Q_OBJECT

public:
    DiskUsageItemRow(std::size_t position, QWidget* parent = nullptr);

    void setItem(const DiskUsageBreakdownItem& item, VexoLanguage language);
    const std::string& url() const { return url_; }

    std::size_t position() const { return position_; }
    QLabel* dot() const { return dot_; }
    QLabel* symbol() const { return symbol_; }
    SheetElidedLabel* nameLabel() const { return name_; }
    DiskUsageShareBar* shareBar() const { return share_; }
    QLabel* percentLabel() const { return percent_; }
    QLabel* sizeLabel() const { return size_; }
    InspectorPlainButton* openButton() const { return open_; }
    InspectorPlainButton* trashButton() const { return trash_; }

    static constexpr int kNameMaximumWidth = 210;

signals:
    // A click on the open or the trash button, with the item's location.
    void openRequested(const std::string& url);
    void trashRequested(const std::string& url);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::size_t position_;
    std::string url_;
    bool shownAsFolder_ = false;
    QLabel* dot_ = nullptr;
    QLabel* symbol_ = nullptr;
    SheetElidedLabel* name_ = nullptr;
    DiskUsageShareBar* share_ = nullptr;
    QLabel* percent_ = nullptr;
    QLabel* size_ = nullptr;
    InspectorPlainButton* open_ = nullptr;
    InspectorPlainButton* trash_ = nullptr;
};

} // namespace vexo::app
