#pragma once

// The widget tests' share of headers, on top of the core ones.
#include "precompiled_core.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
