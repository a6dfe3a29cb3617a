// A value that a view edits but its host owns: a getter, a setter and a change signal that the host emits
// whenever the value changes on its side. Views write whole values through the setter and read afresh on
// the signal.
#pragma once

#include <QObject>

#include <functional>
#include <utility>

// The host's side of a binding's change notice; the host keeps it and emits changed() after each change.
class VexoBindingNotifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void notify() { emit changed(); }

signals:
    void changed();
};

template <class T>
class VexoBinding {
public:
    VexoBinding(std::function<T()> getter, std::function<void(T)> setter, VexoBindingNotifier* notifier)
        : getter_(std::move(getter)), setter_(std::move(setter)), notifier_(notifier)
    {
    }

    T get() const { return getter_(); }
    void set(T value) const { setter_(std::move(value)); }
    // Null when the host never announces changes of its own.
    VexoBindingNotifier* notifier() const { return notifier_; }

private:
    std::function<T()> getter_;
    std::function<void(T)> setter_;
    VexoBindingNotifier* notifier_;
};
