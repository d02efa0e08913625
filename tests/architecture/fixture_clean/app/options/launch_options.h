#pragma once
#include <QStringList>
