#pragma once
// The application's refused-input beep. Controls call ErrorBeep; the
// application installs the hook that decides (by the user's options)
// whether a sound plays. Without a hook the call is silent.

namespace grid {

// Kinds: 0 refused character, 1 refused selection.
using ErrorBeepHook = void (*)(int kind);

void SetErrorBeepHook(ErrorBeepHook hook);
ErrorBeepHook GetErrorBeepHook();
void ErrorBeep(int kind);

} // namespace grid
