// Raises the calling thread above normal priority where the system allows
// it (a lower nice value needs the right to it); false when it did not.
#pragma once

bool RaiseThreadPriority();
