// Where the preview card shows a PDF or an audio or video file: for now the file's icon. The card keeps one
// slot while reports of the same kind follow each other and hands it each new file.
#pragma once

#include <QString>
#include <QWidget>

namespace vexo::app {

class InspectorMediaSlot : public QWidget {
public:
    enum class Kind { pdf, media };

    InspectorMediaSlot(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    // The file to show; `summary` is the media line (empty for a PDF).
    void setSource(const QString& path, const QString& summary);
    const QString& path() const { return path_; }
    const QString& summary() const { return summary_; }
    // Times a new file was handed over.
    int sourceChanges() const { return sourceChanges_; }

    QSize sizeHint() const override { return {0, kHeight}; }

    static constexpr int kHeight = 72;
    static constexpr int kIconSide = 48;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
    QString path_;
    QString summary_;
    int sourceChanges_ = 0;
};

} // namespace vexo::app
