// Ownership of what xcb hands out: each reply is the caller's to free(), and
// a connection of one's own is the caller's to close.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

struct XcbFree
{
    void operator()(void *reply) const { std::free(reply); }
};

template <typename Reply>
using XcbReply = std::unique_ptr<Reply, XcbFree>;

// Takes `reply` (null when the request failed) into an owner.
template <typename Reply>
XcbReply<Reply> owned(Reply *reply)
{
    return XcbReply<Reply>(reply);
}

struct XcbDisconnect
{
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};

using XcbConnection = std::unique_ptr<xcb_connection_t, XcbDisconnect>;
