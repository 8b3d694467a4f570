// The transport of the filtering service's stand-in: two loopback TCP servers
// (requests and broadcasts) on a thread of their own, the port files, the
// service's published state, request framing and checking, reply packaging,
// broadcast pacing, and fault hooks for the client's tests. What to answer is
// the request handler's business (see SimAnswer.h).
#pragma once

#include "SimAnswer.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace kdsim {

class SimCore;

class ServiceSimulator
{
public:
    struct Options
    {
        // Platform root that receives DFPort.dat, BRPort.dat and the service's
        // state; empty: the process's current root.
        QString root;
        quint16 requestPort = 0; // 0: any free port
        quint16 broadcastPort = 0;
        int runningDelayMs = 0; // publish "rador" as running only after this delay
        bool publishService = true;
    };

    // A fault applied to the next `count` requests of `code` (0: any code;
    // count < 0: every one until cleared). Fields combine; the first rule that
    // matches a request is used.
    struct Fault
    {
        int code = 0;
        int count = 1;
        int delayMs = -1;          // >= 0: reply this long after the request
        bool noReply = false;      // answer nothing
        int replyType = 0;         // nonzero: the reply's header carries this type
        bool badCheckText = false; // the reply's check text does not match its digits
        // > 1: the reply goes out in this many packages, shorter than 1024
        // bytes then; every header's size stays the whole reply's length.
        int packages = 0;
        int packagePauseMs = 0; // pause between two packages (also of a natural split)
        // A full package of another message follows the first one. After a
        // short first package (`packages`) a reader cannot tell it from payload.
        bool foreignPackage = false;
        bool closeConnection = false; // drop the connection instead of replying
        QByteArray raw;               // written as it is (one write) instead of the reply
    };

    // Largest request accepted; a larger size field is a framing violation.
    static constexpr int MaxRequestSize = 1 << 20;
    // Pause kept between two broadcasts so the receiver reads each one alone.
    static constexpr int BroadcastSpacingMs = 50;

    ServiceSimulator();
    explicit ServiceSimulator(Options options);
    ~ServiceSimulator();
    ServiceSimulator(const ServiceSimulator &) = delete;
    ServiceSimulator &operator=(const ServiceSimulator &) = delete;

    // Listens on 127.0.0.1, writes the port files and publishes the service
    // as running; false when a server cannot listen or a file cannot be written.
    bool start();
    // Closes every connection and server, publishes the service as stopped
    // and joins the thread.
    void stop();
    bool isRunning() const;

    // The pid of another simulator program ("kdsim") that the service record
    // under `root` names and that still runs; 0 when there is none. A record
    // left by a simulator that has ended, or whose pid now belongs to another
    // program, names none.
    static qint64 liveRecordedSimulator(const QString &root);

    // Thread-safe. The default handler answers 200 {1} to every request
    // except 128 (relays a broadcast of the type it carries) and 139 (nothing).
    void setRequestHandler(RequestHandler handler);
    static SimAnswer defaultAnswer(const QByteArray &request, int connectionId);

    quint16 requestPort() const;
    quint16 broadcastPort() const;
    // The product's ProgramData folder (native) under the served root.
    QString dataFolder() const;

    // Thread-safe. Writes a whole broadcast message (header included) to every
    // broadcast client with a fresh timestamp, at least BroadcastSpacingMs
    // after the previous one.
    void sendBroadcast(const QByteArray &message);

    // Protocol violations seen: framing, magic, check text, size, and answers
    // the handler marked as violations.
    int violations() const;
    int requestCount() const;
    int broadcastClientCount() const;
    int requestClientCount() const;
    bool waitForBroadcastClients(int n, int timeoutMs);
    bool waitForRequests(int n, int timeoutMs);
    // The last request received whole (header included).
    QByteArray lastRequest() const;

    // Fault hooks for the client's tests.
    void addFault(const Fault &fault);
    void clearFaults();
    // Drops every open request or broadcast connection now.
    void closeRequestConnections();
    void closeBroadcastConnections();
    // Writes bytes as they are (one write) to every broadcast client, without
    // pacing or a new timestamp.
    void sendRawBroadcast(const QByteArray &bytes);

private:
    Options options;
    std::unique_ptr<SimCore> core;
};

} // namespace kdsim
