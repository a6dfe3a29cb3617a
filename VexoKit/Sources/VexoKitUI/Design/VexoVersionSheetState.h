// Whether the version sheet of a badge is on screen. The badge and its dialog both follow it, so a close from
// either side ends with the same value.
#pragma once

#include <QObject>

class VexoVersionSheetState : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool isPresented() const { return isPresented_; }
    // Announces only a change.
    void setPresented(bool presented);

signals:
    void isPresentedChanged(bool presented);

private:
    bool isPresented_ = false;
};
