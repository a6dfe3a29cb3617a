// One Quick Access favourite on the This PC dashboard: its symbol, name and home-shortened path on a glass
// card. A click opens it; files dropped on it go into it.
#pragma once

#include <QAbstractButton>

#include "VexoTreskCore/Models/TreskFavorites.h"

namespace vexo::app {

class ThisPCFavoriteTile : public QAbstractButton {
public:
    // `shownPath`: the favourite's path with the home folder shortened.
    ThisPCFavoriteTile(const FavoritePlace& favorite, QString shownPath, QWidget* parent = nullptr);

    const FavoritePlace& favorite() const { return favorite_; }
    const QString& shownPath() const { return shownPath_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {165, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FavoritePlace favorite_;
    QString shownPath_;
};

} // namespace vexo::app
