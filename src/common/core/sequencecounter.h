#pragma once

#include <QtGlobal>

// The process-wide sequence behind the sequence texts and the local message
// ids: starts at 0, never reset, never saved; safe from any thread.
class SequenceCounter
{
public:
    // The current value; the counter moves on by one.
    static quint64 next();
};
