#include "VexoKitUI/UI/Internal/VexoLanguageAwareUIState.h"

#include <QPointer>

#include "VexoKit/Localization/VexoLanguagePreference.h"

VexoLanguageAwareUIState::VexoLanguageAwareUIState(std::shared_ptr<VexoMainExecutor> executor, QObject* parent)
    : QObject(parent)
{
    // The centre calls on the thread that changed the language; every notice becomes one job on the views'
    // thread, and a job that finds the state gone does nothing.
    const QPointer<VexoLanguageAwareUIState> self(this);
    observer_ = vexo::NotificationCenter::defaultCenter().addObserver(
        vexoLanguageDidChange, [self, executor = std::move(executor)](const vexo::Notification&) {
            executor->post([self] {
                if (self) {
                    ++self->languageRevision_;
                    emit self->languageRevisionChanged(self->languageRevision_);
                }
            });
        });
}

VexoLanguageAwareUIState::~VexoLanguageAwareUIState()
{
    vexo::NotificationCenter::defaultCenter().removeObserver(observer_);
}
