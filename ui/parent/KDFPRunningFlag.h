// Marks a handler as running for as long as it runs, so that a second call
// arriving through a local event loop can see it and stand back.
#pragma once

namespace KD {
namespace FP {

class RunningFlag
{
public:
    explicit RunningFlag(bool &flag) : flag(flag) { flag = true; }
    ~RunningFlag() { flag = false; }
    RunningFlag(const RunningFlag &) = delete;
    RunningFlag &operator=(const RunningFlag &) = delete;

private:
    bool &flag;
};

} // namespace FP
} // namespace KD
