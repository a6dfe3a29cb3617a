// One item of the Drop Shelf: its icon, its name over the name of its folder, and a button that takes it
// off the shelf. It is no drag source.
#pragma once

#include <QIcon>
#include <QLabel>
#include <QString>
#include <QWidget>

class QAbstractButton;

namespace vexo::app {

class SheetElidedLabel;

class ShelfCardView : public QWidget {
    Q_OBJECT

public:
    ShelfCardView(const QString& path, const QIcon& icon, QWidget* parent = nullptr);

    const QString& path() const { return path_; }
    void setIcon(const QIcon& icon);
    // The key of the icon shown, as the icon cache names it.
    const QString& iconKey() const { return iconKey_; }
    void setIconKey(const QString& key) { iconKey_ = key; }

    SheetElidedLabel* nameLabel() const { return name_; }
    SheetElidedLabel* folderLabel() const { return folder_; }
    QLabel* iconLabel() const { return icon_; }
    QAbstractButton* removeButton() const { return remove_; }

    static constexpr int kIconSide = 18;
    // Longer names are cut at their end.
    static constexpr int kMaxTextWidth = 220;

signals:
    void removeRequested(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString path_;
    QString iconKey_;
    QLabel* icon_ = nullptr;
    SheetElidedLabel* name_ = nullptr;
    SheetElidedLabel* folder_ = nullptr;
    QAbstractButton* remove_ = nullptr;
};

} // namespace vexo::app
