#pragma once

// A question of the application's (a confirmation, a file chooser) takes
// every click and key until it is answered: a window put over it, the
// launcher or the settings window, would cover it and answer nothing.
namespace WaitingQuestion {

// Brings the question that waits for an answer forward, raised and with the
// keyboard; false, and nothing done, when none waits.
bool bringForward();

} // namespace WaitingQuestion
