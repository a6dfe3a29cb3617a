// The Duplicates tab: the scan button over the active folder and one row per group of byte-identical files
// found, or the hint before any group is known. The list is a virtual view, so a scan of any size shows in
// one step and costs only the rows on screen.
#pragma once

#include <QLabel>
#include <QListView>
#include <QWidget>

class VexoActivitySpinner;
class VexoStyledButton;

namespace vexo::app {

class DuplicateGroupDelegate;
class DuplicateGroupListModel;
class TreskModelSignals;

class DuplicatesDrawerTab : public QWidget {
public:
    explicit DuplicatesDrawerTab(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    VexoStyledButton* scanButton() const { return scan_; }
    VexoActivitySpinner* spinner() const { return spinner_; }
    QLabel* hintLabel() const { return hint_; }
    QListView* list() const { return list_; }
    DuplicateGroupListModel* groupModel() const { return groups_; }
    DuplicateGroupDelegate* delegate() const { return delegate_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reloadGroups();
    void refreshScanning();
    void retranslate();

    TreskModelSignals& modelSignals_;
    QLabel* title_ = nullptr;
    VexoStyledButton* scan_ = nullptr;
    VexoActivitySpinner* spinner_ = nullptr;
    QWidget* hintBox_ = nullptr;
    QLabel* hint_ = nullptr;
    QListView* list_ = nullptr;
    DuplicateGroupListModel* groups_ = nullptr;
    DuplicateGroupDelegate* delegate_ = nullptr;
};

} // namespace vexo::app
