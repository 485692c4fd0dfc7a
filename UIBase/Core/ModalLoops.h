// Ending every modal loop at once, as the end of the session needs: dialogs,
// message boxes, property sheets and menus, however deeply they are nested.
// Each is told to end. While they unwind, a dialog, property sheet or message
// box that the code after one of them opens is not shown (a message box
// answers as its Cancel or No button would), and a window opened in another
// way is ended in its turn. Long work that runs outside any loop (a folder
// scan) cannot be told: it asks Ending() between its steps and stops. The
// caller's work runs once the last of the loops and of the long work has
// returned, so that nothing still on the stack uses what it destroys.
#pragma once

#include <functional>

namespace ModalLoops {

// Ends every modal loop; `then` runs once none is left (at once when none
// runs).
void EndAll(std::function<void()> then);

// True from EndAll, or from the signal that asks for the end, until
// EndAll's `then` has run.
bool Ending();

// From the handler of a signal that ends the session (safe there): long
// work stops at its next step and no loop begins, before the end itself
// (EndAll) can run on the user-interface thread.
void NoteEndSignal() noexcept;

// Long work that runs on the user-interface thread outside any loop of its
// own (a folder scan, a gallery build), for as long as the object lives:
// EndAll's `then` waits for it. `name` says which work it is (the state
// lines of tests).
class LongWork {
public:
    explicit LongWork(const char* name);
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

private:
    const char* outer_;
};

// The innermost long work's name; "" while none runs.
const char* CurrentWork();

// Called on the user-interface thread as long work begins and as it ends
// (one observer; an empty function: none).
void SetWorkObserver(std::function<void()> observer);

// The level of the application's own event loop, as QThread::loopLevel
// counts it while that loop runs (CWinApp::Run sets it); 0 while none runs.
void SetMainLevel(int level);

}  // namespace ModalLoops
