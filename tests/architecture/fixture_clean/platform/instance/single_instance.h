#pragma once
#include "foundation/log.h"
#include <QObject>
