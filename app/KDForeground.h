// Which processes may bring a window to the front: the program gives up the
// restriction at start-up, so that whatever it starts or answers can come
// forward.
#pragma once

namespace KD {

// Any process may set the foreground window.
void allowAnyForegroundWindow();

} // namespace KD
