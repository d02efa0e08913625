#pragma once

#include <QBuffer>
#include <QFile>

#include <atomic>

// A load is abandoned when the provider it runs for is being destroyed: the
// provider's destructor waits for the load running on its worker, so that
// load must end at once. Whatever reads an icon's bytes on that thread reads
// through the devices below, which stop handing out bytes from then on, so a
// decoder gives up within a few kilobytes of input.
class IconLoadAbandonment
{
public:
    // Whether the load running on this thread belongs to a provider being
    // destroyed. Outside a provider's worker, never.
    static bool abandoned();

    // While it lives, the loads on this thread are abandoned once `flag` is
    // set.
    class Scope
    {
    public:
        explicit Scope(const std::atomic<bool> &flag);
        ~Scope();

        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
    };
};

// Bytes in memory that stop being read once the load is abandoned.
class AbandonableBuffer : public QBuffer
{
public:
    using QBuffer::QBuffer;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
};

// A file that stops being read once the load is abandoned.
class AbandonableFile : public QFile
{
public:
    using QFile::QFile;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
};
