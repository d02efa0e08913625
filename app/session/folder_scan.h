#pragma once

#include "model/app_item.h"
#include "model/search_index.h"

#include <QList>
#include <QStringList>

#include <memory>

// What one reading of the application folders found, and the folders it
// listed.
struct FolderScan
{
    QList<AppItem> apps;
    QStringList folders;
    // The search keys of `apps`, made on the reading's thread.
    std::shared_ptr<const SearchIndex> index;
    // The folders it was to read (application folders and custom sources)
    // that were not there when it began: one made since holds applications
    // it never saw.
    QStringList missingRoots;
};
