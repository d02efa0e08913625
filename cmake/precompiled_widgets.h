#pragma once

// The widget libraries' share of headers, on top of the core ones.
#include "precompiled_core.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QWidget>
