#include "entry/launcher_entry.h"
#include "handover/socket_path.h"
#include "options/rules/option_rules.h"
#include <string>
