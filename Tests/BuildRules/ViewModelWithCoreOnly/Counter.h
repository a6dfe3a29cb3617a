// A view model header on QtCore alone: the QtCore-only check lets it through.
#pragma once

#include <QObject>
#include <QtCore/QTimer>
#include "QtCoreHelpers.h"
