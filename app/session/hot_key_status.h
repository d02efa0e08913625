#pragma once

// Whether another program holds the settings' hot key, so that pressing it
// opens nothing here. Not a setting and never stored, and kept nowhere else:
// the global triggers learn it each time they grab the key and write it here
// through the shell (the only writer); they read it back for the trigger
// policy, and whatever names the key as the way in (the launcher's hint, the
// status item's tool tip, the settings window) asks it first.
class HotKeyStatus
{
public:
    bool heldElsewhere() const { return m_heldElsewhere; }
    void setHeldElsewhere(bool held) { m_heldElsewhere = held; }

private:
    bool m_heldElsewhere = false;
};
