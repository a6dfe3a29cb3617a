// The feedback composer's screenshots card: paste and choose buttons, the hint under the header and a strip
// of thumbnails with their sizes and remove buttons. It shows what it is given and reports the presses.
#pragma once

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QScrollArea>

#include <optional>
#include <string>
#include <vector>

#include "VexoKit/Cloud/VexoFeedbackService.h"
#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"

class VexoFeedbackScreenshotsCard : public VexoGlassCard {
    Q_OBJECT

public:
    explicit VexoFeedbackScreenshotsCard(VexoLanguage language, QWidget* parent = nullptr);

    void setState(const std::optional<std::string>& statusHint, const std::vector<VexoFeedbackScreenshot>& screenshots);

    VexoStyledButton* pasteButton() const { return paste_; }
    VexoStyledButton* chooseButton() const { return choose_; }
    QLabel* hintLabel() const { return hint_; }
    QScrollArea* strip() const { return strip_; }
    // One per attachment, in list order.
    std::vector<QWidget*> thumbnails() const;
    // The remove button of the thumbnail for this id; none when there is no such thumbnail.
    QAbstractButton* removeButton(const std::string& id) const;
    // Whether the thumbnail for this id shows a picture.
    bool showsPicture(const std::string& id) const;

    // The image for a 112 by 68 frame, scaled to fill it; null when the bytes do not decode, or declare a
    // picture larger than the image reader's allocation limit.
    static QImage decodeThumbnail(const std::string& data, double devicePixelRatio);

signals:
    void pasteRequested();
    void chooseRequested();
    void removeRequested(const std::string& id);

private:
    QWidget* content_;
    VexoStyledButton* paste_;
    VexoStyledButton* choose_;
    QLabel* hint_;
    QScrollArea* strip_;
    QWidget* stripContent_;
    QHBoxLayout* stripRow_;
    std::vector<std::string> shownIds_;
};
