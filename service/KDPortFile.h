// The port files that the filtering service writes into the product's
// ProgramData folder ("DFPort.dat" for requests, "BRPort.dat" for broadcasts).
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
};

// Reads the whole file as narrow text: white space, then decimal digits up to
// the first other character. A file whose text does not start with a number,
// or whose number is no TCP port (1 to 65535), holds no port.
PortFileResult readPortFile(const std::string &fileName);

} // namespace KD

namespace KD {

// The port to connect to, from the port file, with the log lines of the
// connection that asks ("default" for requests, "broadcast" for broadcasts);
// defaultPort when the file holds no port. 0 (with a FATAL line) when the
// peer may not be trusted: any local user can listen on a loopback port while
// the service is down, so only a listener owned by the port file's owner is
// taken, and only from a file that nobody else can rewrite. A missing file
// names no owner: nothing is trusted then.
int servicePort(const std::string &fileName, const std::string &word, int defaultPort);

// The owner of the port file as the trust checks take it (a test's
// replacement included); nullopt when the file is missing. A file writable by
// group or others names no owner.
std::optional<uint32_t> portFileOwner(const std::string &fileName);

// True when every listener that would take a loopback connection on port
// belongs to ownerUid, and there is one.
bool listenerBelongsTo(int port, uint32_t ownerUid);

namespace testing {
// Replaces the owner read from the port files (a test cannot create a file of
// another user); nullopt restores it.
void setPortFileOwner(std::optional<uint32_t> uid);
} // namespace testing

} // namespace KD
