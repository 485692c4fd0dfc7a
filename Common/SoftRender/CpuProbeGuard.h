// Runs a processor probe with SIGILL and SIGFPE caught, so that an
// instruction the processor or the system refuses becomes an answer.
#pragma once

// Runs body(context). Returns 0 when it completed, else the number of the
// signal that interrupted it. Handlers are process-wide, so probes run one
// at a time; the body may be left by a jump and must own nothing.
int RunGuardedProbe(void (*body)(void* context), void* context);

// The same for any callable.
template <typename Body>
int RunGuarded(Body body) {
    return RunGuardedProbe([](void* context) { (*static_cast<Body*>(context))(); }, &body);
}
