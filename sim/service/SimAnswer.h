// What the simulated filtering service does in answer to one request. The
// transport (ServiceSimulator) frames, validates and writes; whoever answers
// (the service model, or a test's own handler) only decides what to send.
#pragma once

#include <QByteArray>
#include <QList>

#include <functional>

namespace kdsim {

struct SimBroadcast
{
    int delayMs = 0;    // counted from the reply (or from the request when there is none)
    QByteArray message; // a whole broadcast message, header included
};

struct SimAnswer
{
    bool hasReply = false;        // requests 128 and 139 are never answered
    QByteArray reply;             // a whole reply message; the transport splits it into packages
    int delayMs = 0;              // wait this long before replying
    bool closeConnection = false; // drop the request connection instead of replying
    bool violation = false;       // the request broke the protocol; counted by the simulator
    QList<SimBroadcast> broadcasts;
};

// Runs on the simulator's own thread for every request whose magic, check
// text and size were verified, with the id of the connection it came on.
using RequestHandler = std::function<SimAnswer(const QByteArray &request, int connectionId)>;

} // namespace kdsim
