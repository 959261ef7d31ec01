#pragma once
// The C-threads priority of the calling thread (the NSThread(NSThreadPriority)
// category): 0 is the lowest, 31 the highest. Here it is the thread's own
// scheduling niceness, 0 giving 19 (the lowest) and 31 giving -20, so worker
// threads set to 0 yield to the interface and to the rest of the system.
// Like the C-threads call it never changes the thread's maximum: a request
// above what the thread may reach without privileges leaves it as it is.
// Answers whether the priority was set.
bool setCurrentThreadPriority(int priority);

// The calling thread's priority on the same scale.
int currentThreadPriority();
