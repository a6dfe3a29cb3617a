// One recent folder on the This PC dashboard: folder symbol, last path component, home-shortened path and
// a chevron on a faint rounded ground. A click opens it.
#pragma once

#include <QAbstractButton>

#include <string>

namespace vexo::app {

class ThisPCRecentRow : public QAbstractButton {
public:
    ThisPCRecentRow(std::string path, QString shownPath, QWidget* parent = nullptr);

    const std::string& path() const { return path_; }
    const QString& shownPath() const { return shownPath_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string path_;
    QString name_;
    QString shownPath_;
};

} // namespace vexo::app
