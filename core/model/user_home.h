#pragma once

#include <QString>

#include <optional>

// The home folder this user's own files may be kept under and looked for in:
// $HOME, when it is set, absolute, not the root folder, and an existing
// folder owned by this user. Without one, nothing of the user's is read from
// or written to places derived from it ("/.config", "/Library" are the
// system's, not the user's).
class UserHome
{
public:
    // Why `path` cannot serve as this user's home; nothing when it can.
    static std::optional<QString> refusal(const QString &path);
    // $HOME when it can serve as the home; empty otherwise, with the reason
    // in `why` when given.
    static QString current(QString *why = nullptr);
    // Only the shape of `path`: set, absolute and not the root folder. For
    // code handed a home (possibly one on a disk of its own in tests) that
    // must still never take the root folder for one.
    static bool isPlausible(const QString &path);

    // The user's base folders of the XDG rules.
    enum class Base {
        cache,  // $XDG_CACHE_HOME, else ~/.cache
        config, // $XDG_CONFIG_HOME, else ~/.config
        data,   // $XDG_DATA_HOME, else ~/.local/share
    };
    // The variable when it holds an absolute path (a relative one is ignored,
    // as the rules ask), else the folder under current(); empty when neither
    // serves: without a home this user owns, a folder derived from $HOME
    // would be another user's or the system's. Cleaned; creates nothing.
    static QString baseFolder(Base base);
};
