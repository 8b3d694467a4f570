// Writes a function's TRACE entry line now and its exit line when the scope
// ends, on every path out.
#pragma once

#include "KDLogLine.h"

class KDTraceScope
{
public:
    explicit KDTraceScope(const char *name) : name(name) { KDLogLine::trace() << name << " IN"; }
    ~KDTraceScope() { KDLogLine::trace() << name << " OUT"; }
    KDTraceScope(const KDTraceScope &) = delete;
    KDTraceScope &operator=(const KDTraceScope &) = delete;

private:
    const char *name;
};
