// A view model header that reaches for a widget: the QtCore-only check must refuse it.
#pragma once

#include <QtCore/QObject>
#include <QtWidgets/QWidget>
