// The preview of an item that has no better view (a folder, an unknown kind, a file that could not be
// read): its large icon, name, kind, size and modification date.
#pragma once

#include <QLabel>
#include <QWidget>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoTreskApp/Views/QuickLook/QuickLookContent.h"

namespace vexo::app {

class QuickLookCardView : public QWidget {
public:
    explicit QuickLookCardView(QWidget* parent = nullptr);

    void setContent(const QuickLookContent& content, VexoLanguage language);

    // The texts shown, top to bottom (tests read them).
    QString nameText() const { return name_->text(); }
    QString kindText() const { return kind_->text(); }
    QString sizeText() const { return size_->text(); }
    QString dateText() const { return date_->text(); }

    static constexpr int kIconSize = 128;

private:
    QLabel* icon_;
    QLabel* name_;
    QLabel* kind_;
    QLabel* size_;
    QLabel* date_;
};

} // namespace vexo::app
