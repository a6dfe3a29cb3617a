// Where the preview card shows a PDF or an audio or video file: the page viewer or the player. The card keeps
// one slot while reports of the same kind follow each other and hands it each new file, so the view in it,
// and its controller, live on.
#pragma once

#include <QString>
#include <QWidget>

#include "VexoKit/Localization/VexoLanguage.h"

namespace vexo::app {

class InspectorAudioVideoPreviewView;
class InspectorPDFPreviewView;

class InspectorMediaSlot : public QWidget {
public:
    enum class Kind { pdf, media };

    InspectorMediaSlot(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    // The file to show; `summary` is the media line (empty for a PDF).
    void setSource(const QString& path, const QString& summary);
    const QString& path() const { return path_; }
    const QString& summary() const { return summary_; }
    // The language of the PDF's page counter.
    void setLanguage(VexoLanguage language);
    // Times a new file was handed over.
    int sourceChanges() const { return sourceChanges_; }

    // Present for its kind only.
    InspectorPDFPreviewView* pdfView() const { return pdf_; }
    InspectorAudioVideoPreviewView* mediaView() const { return media_; }

private:
    Kind kind_;
    QString path_;
    QString summary_;
    int sourceChanges_ = 0;
    InspectorPDFPreviewView* pdf_ = nullptr;
    InspectorAudioVideoPreviewView* media_ = nullptr;
};

} // namespace vexo::app
