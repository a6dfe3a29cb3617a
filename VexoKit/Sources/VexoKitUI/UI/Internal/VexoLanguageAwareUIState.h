// The base of the credits and AI views' UI states: counts the kit's language-change notices so that a view
// holding one draws itself again in the new language.
#pragma once

#include <QObject>

#include <memory>

#include "VexoKit/Platform/NotificationCenter.h"
#include "VexoKit/System/VexoMainExecutor.h"

class VexoLanguageAwareUIState : public QObject {
    Q_OBJECT

public:
    // Notices reach the state through `executor`, the thread the views run on.
    explicit VexoLanguageAwareUIState(std::shared_ptr<VexoMainExecutor> executor = VexoMainExecutor::shared(),
                                      QObject* parent = nullptr);
    ~VexoLanguageAwareUIState() override;

    // The number of notices seen since creation; only its changes mean anything.
    qint64 languageRevision() const { return languageRevision_; }

signals:
    void languageRevisionChanged(qint64 revision);

private:
    qint64 languageRevision_ = 0;
    vexo::NotificationCenter::Token observer_ = 0;
};
