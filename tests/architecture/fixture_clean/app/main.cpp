#include "entry/launcher_entry.h"
#include "instance/single_instance.h"
#include "options/launch_options.h"
#include <QDir>
