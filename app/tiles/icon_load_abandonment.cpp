#include "tiles/icon_load_abandonment.h"

namespace {

// The abandon flag of the provider whose load runs on this thread, if any.
thread_local const std::atomic<bool> *t_abandon = nullptr;

} // namespace

bool IconLoadAbandonment::abandoned()
{
    return t_abandon && t_abandon->load(std::memory_order_relaxed);
}

IconLoadAbandonment::Scope::Scope(const std::atomic<bool> &flag)
{
    t_abandon = &flag;
}

IconLoadAbandonment::Scope::~Scope()
{
    t_abandon = nullptr;
}

qint64 AbandonableBuffer::readData(char *data, qint64 maxSize)
{
    return IconLoadAbandonment::abandoned() ? -1 : QBuffer::readData(data, maxSize);
}

qint64 AbandonableFile::readData(char *data, qint64 maxSize)
{
    return IconLoadAbandonment::abandoned() ? -1 : QFile::readData(data, maxSize);
}
