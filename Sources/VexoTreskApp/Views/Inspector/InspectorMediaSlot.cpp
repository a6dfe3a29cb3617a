/*
 * Holds either a PDF viewer or an audio and video player, chosen once by the kind given to the
 * constructor. setSource forwards each new file to whichever view exists, and setLanguage reaches
 * only the PDF viewer.
 */
#include "VexoTreskApp/Views/Inspector/InspectorMediaSlot.h"

#include <QVBoxLayout>

#include "VexoTreskApp/Views/Inspector/Media/InspectorAudioVideoPreviewView.h"
#include "VexoTreskApp/Views/Inspector/Media/InspectorPDFPreviewView.h"

namespace vexo::app {

InspectorMediaSlot::InspectorMediaSlot(Kind kind, QWidget* parent)
    : QWidget(parent)
    , kind_(kind)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (kind_ == Kind::pdf) {
        pdf_ = new InspectorPDFPreviewView(this);
        column->addWidget(pdf_);
    } else {
        media_ = new InspectorAudioVideoPreviewView(this);
        column->addWidget(media_);
    }
}

void InspectorMediaSlot::setSource(const QString& path, const QString& summary)
{
    // The same path and summary are not handed on again, so sourceChanges_ counts only real
    // changes.
    if (path == path_ && summary == summary_) {
        return;
    }
    path_ = path;
    summary_ = summary;
    ++sourceChanges_;
    // Only one of pdf_ and media_ is ever created, so the null check picks the view to feed.
    if (pdf_ != nullptr) {
        pdf_->setURL(path);
    } else {
        media_->setSummary(summary);
        media_->setURL(path);
    }
}

void InspectorMediaSlot::setLanguage(VexoLanguage language)
{
    if (pdf_ != nullptr) {
        pdf_->setLanguage(language);
    }
}

} // namespace vexo::app
