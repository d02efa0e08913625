#pragma once
#include "foundation/log.h"
#include "handover/socket_path.h"
#include <QObject>
