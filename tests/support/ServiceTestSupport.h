// What the suites that drive the program against the service simulator
// share: short waits on the service link, and a simulator started with a
// family whose data the program's cache holds.
#pragma once

#include "KDDataManager.h"
#include "KDSocket.h"
#include "ServiceSimulator.h"
#include "SimServiceModel.h"

#include <gtest/gtest.h>

namespace kdtest {

// Short waits for every later connection: a failing exchange must not hold a
// test.
inline void shortServiceWaits()
{
    KDSocket::Timeouts timeouts;
    timeouts.connectMs = 1000;
    timeouts.receiveMs = 2000;
    KDSocket::setDefaultTimeouts(timeouts);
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
