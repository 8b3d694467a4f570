#include "ServiceSimulator.h"

namespace kdsim {

class SimCore
{
};

ServiceSimulator::ServiceSimulator() : ServiceSimulator(Options()) {}
ServiceSimulator::ServiceSimulator(Options options) : options(std::move(options)) {}
ServiceSimulator::~ServiceSimulator() = default;
bool ServiceSimulator::start()
{
    return false;
}
void ServiceSimulator::stop() {}
bool ServiceSimulator::isRunning() const
{
    return false;
}
void ServiceSimulator::setRequestHandler(RequestHandler) {}
SimAnswer ServiceSimulator::defaultAnswer(const QByteArray &, int)
{
    return {};
}
quint16 ServiceSimulator::requestPort() const
{
    return 0;
}
quint16 ServiceSimulator::broadcastPort() const
{
    return 0;
}
void ServiceSimulator::sendBroadcast(const QByteArray &) {}
int ServiceSimulator::violations() const
{
    return 0;
}
int ServiceSimulator::requestCount() const
{
    return 0;
}
int ServiceSimulator::broadcastClientCount() const
{
    return 0;
}
int ServiceSimulator::requestClientCount() const
{
    return 0;
}
bool ServiceSimulator::waitForBroadcastClients(int, int)
{
    return false;
}
bool ServiceSimulator::waitForRequests(int, int)
{
    return false;
}
QByteArray ServiceSimulator::lastRequest() const
{
    return {};
}
void ServiceSimulator::addFault(const Fault &) {}
void ServiceSimulator::clearFaults() {}
void ServiceSimulator::closeRequestConnections() {}
void ServiceSimulator::closeBroadcastConnections() {}
void ServiceSimulator::sendRawBroadcast(const QByteArray &) {}

} // namespace kdsim
