#pragma once
#include "handover/socket_path.h"
#include <vector>
