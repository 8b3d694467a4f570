// The port files that the filtering service writes into the product's
// ProgramData folder ("DFPort.dat" for requests, "BRPort.dat" for broadcasts).
#pragma once

#include <string>

namespace KD {

enum class PortFileState { Missing, NoPort, Found };

struct PortFileResult
{
    PortFileState state = PortFileState::Missing;
    int port = 0; // set when Found
};

// Reads the whole file as narrow text: white space, then decimal digits up to
// the first other character. A file whose text does not start with a number,
// or whose number is no TCP port (1 to 65535), holds no port.
PortFileResult readPortFile(const std::string &fileName);

} // namespace KD

namespace KD {

// The port to connect to, from the port file, with the log lines of the
// connection that asks ("default" for requests, "broadcast" for broadcasts);
// defaultPort when the file is missing or holds no port.
int servicePort(const std::string &fileName, const std::string &word, int defaultPort);

} // namespace KD
