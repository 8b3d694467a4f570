// The simulator's stand-in for the maker's signing of its setup programs:
// a detached Ed25519 signature by a test key (sim/fixtures), whose public
// half the tests and the demo put in the "Update/PublicKey" setting.
#pragma once

#include <QByteArray>
#include <QString>

namespace kdsim {

// Writes "<file>.sig" with the signature of the file's bytes; false when the
// file cannot be read or the signature cannot be written.
bool signSetupFile(const QString &nativePath);
// The signature of the bytes; empty on failure.
QByteArray signUpdateBytes(const QByteArray &data);
// Base64 of the test key's raw 32-byte public half.
QString updateSigningPublicKey();

} // namespace kdsim
