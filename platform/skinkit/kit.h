// File: platform/skinkit/kit.h
//
// The skin kit's set-up and release for the process, the same on every platform (the controls
// themselves are in skinkit.h on Linux and skinkit_win.h on Windows).

#ifndef PLATFORM_SKINKIT_KIT_H_
#define PLATFORM_SKINKIT_KIT_H_

namespace skinkit {

class Control;

// Initialise()
// Sets the kit up for the process: on Linux the font substitutions that give its Windows faces
// a local stand-in, on Windows the window classes of its controls. Call once the application
// object exists.
void Initialise();

// Release()
// Frees what Initialise() set up. The controls themselves belong to the run time's windows.
void Release();

}  // namespace skinkit

#endif  // PLATFORM_SKINKIT_KIT_H_
