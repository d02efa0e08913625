#pragma once

class QScreen;

// The screen the user is working on: the monitor that holds the pointer, the
// primary one when the pointer is on none, null without screens. What the
// launcher opens (its window, the settings window, alerts) goes there.
QScreen *userScreen();
