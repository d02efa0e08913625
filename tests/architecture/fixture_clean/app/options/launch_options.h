#pragma once
#include "options/rules/option_rules.h"
#include <QStringList>
