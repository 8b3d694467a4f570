// One TCP connection to the filtering service: connect with a bounded wait,
// write a serialised message in one piece, read one message back (a reply or
// a broadcast may come as several packages of at most 1024 bytes).
//
// Threading. A QTcpSocket may only be used from the thread that owns it, while
// this connection is used from several threads (the GUI thread and the home
// screen's worker share the request connection; the broadcast receiver
// connects on its caller's thread and reads on its own). So each KDSocket owns
// a small I/O thread that creates, uses and deletes the QTcpSocket, and every
// operation runs there as one task while the calling thread blocks until it
// ends. A caller on the GUI thread waits in a local event loop that excludes
// user input, so windows keep painting but nothing can be clicked; any other
// caller waits on a condition variable. We kept the Qt socket (rather than
// blocking POSIX sockets with poll) because its state and error signals are
// what the log lines and the connection state follow.
//
// Reading. A read waits for the socket's own readiness, never for a fixed
// pause, and takes one package once all of it is there. A header's size is the
// whole message's length, so a package ends at 1024 bytes, at the end of the
// message's payload or where the next header of the same message begins:
// packages that arrive joined or cut in pieces come out the same. Every wait
// for more data gets the receive time-out, the whole receive a cap that grows
// with the packages the message needs, and a message may not grow past
// MaxMessageSize. A receive that ends inside a message closes the connection:
// the rest of that message could only be misread as the next one.
#pragma once

#include <QAbstractSocket>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class KDSocket
{
public:
    // How long a connect and each wait of a receive may last, and the broadcast
    // receiver's pause between two cycles. Tests shorten them; the defaults
    // are the program's.
    struct Timeouts
    {
        int connectMs = 5000;
        int receiveMs = 5000;
        int cyclePauseMs = 1;
    };
    // Read by every socket built afterwards.
    static void setDefaultTimeouts(const Timeouts &timeouts);
    static Timeouts defaultTimeouts();

    // Every package of a message is read with at most this many bytes.
    static constexpr int PackageSize = 1024;
    // The largest message taken in (as the HTTP body), and the most packages
    // it can need when every package but the last is full.
    static constexpr uint32_t MaxMessageSize = 16u << 20;
    static constexpr uint32_t MaxPackages
        = (MaxMessageSize - 152 + (PackageSize - 152) - 1) / (PackageSize - 152);

    KDSocket();
    virtual ~KDSocket();
    KDSocket(const KDSocket &) = delete;
    KDSocket &operator=(const KDSocket &) = delete;

    // Connects to the loopback address ("localhost" names it in the log; no
    // name is ever resolved) and waits until it is connected, refused or the
    // connect time-out ends; true once connected.
    // peerCheck, when given, runs on the connected socket's descriptor before
    // anything is written; false drops the connection and the connect fails.
    bool connect(const std::string &host, uint16_t port,
                 const std::function<bool(intptr_t)> &peerCheck = {});
    bool isConnected() const;
    // The byte count the socket accepted, -1 when the write failed, 0 after
    // an exception.
    int64_t send(const std::vector<char> &bytes);
    // One message (the first package's header followed by every package's
    // payload) into out; its length, or 0 on a timeout, a bad header, a
    // message over the cap or an exception. The wait for the message to begin
    // and each further wait are bounded by receiveMs; the whole receive by
    // receiveMs once per package the message needs and once more, at most
    // 60 s.
    int64_t receive(std::vector<char> &out);

    void errorOccurred(QAbstractSocket::SocketError error);
    void authenticationRequired();
    // The name errorOccurred writes for a QAbstractSocket::SocketError value;
    // empty for a value without one.
    static std::string socketErrorName(int error);

    void setTimeouts(const Timeouts &timeouts);
    Timeouts getTimeouts() const;

protected:
    // One request/reply exchange as a single task of the I/O thread, so a
    // reply can never slip in between the write and the read: the connection
    // is checked (`checkConnection` may connect again), bytes still waiting
    // are dropped (with a WARN line), the request is written and, when all of
    // it was accepted, one message is read as `receive` reads it. Returns the
    // reply's length (0 when none); `sent` gets the write's result. An
    // exchange that ends without its whole reply closes the connection, so a
    // late reply can never answer another request. `timedOut`, when given,
    // tells whether the exchange ended because the service kept silent with
    // its connection up: the wait for the reply, or for a package of it, ran
    // out (a closed connection or a bad reply is not a time-out).
    int64_t exchange(const std::vector<char> &request, std::vector<char> &reply, int64_t &sent,
                     const std::function<void()> &checkConnection = {}, bool *timedOut = nullptr);

    // Ends the current wait at once and makes every later wait end at once;
    // closes the connection. Used to stop a reading thread promptly.
    void stopWaiting();
    bool isStopping() const { return stopping.load(); }
    // Waits the connect time-out and ends at once on stopWaiting: a reader
    // that connects again after a refused or untrusted connect pauses here, so
    // a service that is down costs one try per time-out, not a busy loop.
    void pauseBeforeNextConnect();

    // The last state the socket reported (QAbstractSocket::SocketState).
    std::atomic<int> state{0};

private:
    struct Io;
    std::unique_ptr<Io> io;
    std::atomic<bool> stopping{false};
    std::atomic<int> connectMs;
    std::atomic<int> receiveMs;
    std::atomic<int> cyclePauseMs;

    friend struct Io;
};
