// What the suites that talk to the service simulator share: short waits on
// the service link, and a simulator started with a family whose data the
// program's cache holds.
#pragma once

#include "KDDataManager.h"
#include "KDSocket.h"
#include "ServiceSimulator.h"
#include "SimServiceModel.h"

#include <gtest/gtest.h>

namespace kdtest {

// The waits of a socket, client or receiver, shortened for a test; what else
// the waits hold comes from base.
inline KDSocket::Timeouts shortTimeouts(int connectMs, int receiveMs,
                                        KDSocket::Timeouts base = KDSocket::Timeouts())
{
    base.connectMs = connectMs;
    base.receiveMs = receiveMs;
    return base;
}

// Short waits for every later connection: a failing exchange must not hold a
// test.
inline void shortServiceWaits()
{
    KDSocket::setDefaultTimeouts(shortTimeouts(1000, 2000));
}

// Starts the simulator answering from the model, which holds the family
// given, and reads the program's cache afresh from it; the model's log of
// requests starts empty.
inline ::testing::AssertionResult startServiceWithFamily(kdsim::SimServiceModel &model,
                                                         kdsim::ServiceSimulator &simulator,
                                                         const kdsim::SimState &family)
{
    model.setState(family);
    simulator.setRequestHandler(model.handler());
    if (!simulator.start())
        return ::testing::AssertionFailure() << "the service simulator did not start";
    KDDataManager::instance()->clientData().clear();
    if (!KDDataManager::instance()->importData())
        return ::testing::AssertionFailure() << "the cache was not read from the simulator";
    model.clearLog();
    return ::testing::AssertionSuccess();
}

} // namespace kdtest
