// The sign-in block's own state: which of its sections are open, the pasted connection code and whether the
// device code was copied.
#pragma once

#include <QObject>
#include <QString>

class VexoCreditsAuthUIState : public QObject {
    Q_OBJECT

public:
    explicit VexoCreditsAuthUIState(QObject* parent = nullptr) : QObject(parent) {}

    bool showOtherOptions() const { return showOtherOptions_; }
    bool showManualToken() const { return showManualToken_; }
    // Exactly as typed or pasted; the store trims it.
    const QString& manualTokenInput() const { return manualTokenInput_; }
    bool showReconnectOptions() const { return showReconnectOptions_; }
    bool copiedCode() const { return copiedCode_; }

    void setShowOtherOptions(bool show);
    void setShowManualToken(bool show);
    void setManualTokenInput(const QString& text);
    void setShowReconnectOptions(bool show);
    void setCopiedCode(bool copied);

signals:
    void changed();

private:
    template <class T>
    void assign(T& member, T value);

    bool showOtherOptions_ = false;
    bool showManualToken_ = false;
    QString manualTokenInput_;
    bool showReconnectOptions_ = false;
    bool copiedCode_ = false;
};
