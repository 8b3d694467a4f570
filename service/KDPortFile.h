// The port files that the filtering service writes into the product's
// ProgramData folder ("DFPort.dat" for requests, "BRPort.dat" for broadcasts).
//
// Any local account can listen on a loopback port while the service is down,
// and any account that can change a port file, or a folder above it, can name
// its own listener there. So a port is only taken from a file that root or
// this account owns, in folders that nobody else can change (a sticky folder
// of root, such as /tmp, lets others add names but not replace ours), and
// only when the listener, and after connecting the socket that answers,
// belong to root or this account too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace KD {

enum class PortFileState { Missing, NoPort, Found };

struct PortFileResult
{
    PortFileState state = PortFileState::Missing;
    int port = 0; // set when Found
    // Of the file that was read (not Missing).
    uint32_t ownerUid = 0;
    bool writableByOthers = false; // by its group or by anyone
    // Every folder above it, from "/" down, belongs to root or to this
    // account and is writable by nobody else, or is a sticky folder of root.
    bool foldersTrusted = false;
};

// Reads the whole file as narrow text: white space, then decimal digits up to
// the first other character. A file whose text does not start with a number,
// or whose number is no TCP port (1 to 65535), holds no port. The file is
// opened through the folders that were checked, never through a symbolic
// link; a name that is no regular file counts as missing.
PortFileResult readPortFile(const std::string &fileName);

// The port to connect to, from the port file, with the log lines of the
// connection that asks ("default" for requests, "broadcast" for broadcasts);
// defaultPort when the file holds no port. 0, with a FATAL line that names
// the cause, when there is nothing to connect to or the peer may not be
// trusted: a missing file, a file or folder that another account owns or can
// write, nothing listening on the port, or a listener of another account.
int servicePort(const std::string &fileName, const std::string &word, int defaultPort);

// After a connect to the port servicePort gave: true when the socket at the
// other end of the connection belongs to root or to this account (a listener
// may have taken the port between the check and the connect). False, with a
// FATAL line, otherwise or when the other end cannot be found; the caller
// then closes the connection.
bool connectedPeerTrusted(intptr_t socketDescriptor, const std::string &word);

// The owner of the port file as the trust checks take it (a test's
// replacement included); nullopt when the file is missing, or when it or a
// folder above it could be changed by another account, or when its owner is
// another account.
std::optional<uint32_t> portFileOwner(const std::string &fileName);

// Who listens where a connection to 127.0.0.1 on port would arrive.
enum class ListenerState {
    None,         // nobody: a connection would be refused
    Trusted,      // root or this account, and nobody else
    OtherAccount, // another account, alone or beside a trusted listener
};
ListenerState portListener(int port);

// True when every listener that would take a connection to 127.0.0.1 on
// port belongs to root or to this account, and there is one.
bool listenerTrusted(int port);

// Root and the account this process runs as (its effective uid).
bool isTrustedAccount(uint32_t uid);

namespace testing {
// Replaces the owner read from the port files; nullopt restores it.
void setPortFileOwner(std::optional<uint32_t> uid);
// Replaces the account the checks take as this process's own, so that a test
// run as root can act as an ordinary account; nullopt restores it.
void setRunningUid(std::optional<uint32_t> uid);
} // namespace testing

} // namespace KD
