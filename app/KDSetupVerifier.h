// The checks a downloaded setup program passes before it is started with
// administrator rights, and the start itself.
//
// The setup is never started from the download folder: its bytes are copied
// through the descriptor that was checked into a fresh folder that only the
// running account can change, the signature is verified on that copy, and
// the copy is what starts. Whoever changes the download folder after the
// checks changes nothing that runs. The copy goes once the setup program has
// ended, or, when this program ended first, at its next start.
#pragma once

#include "../platform/KdHandle.h"
#include "../platform/KdWinTypes.h"

#include <QByteArray>
#include <QString>

#include <string>

class KDSetupVerifier
{
public:
    // Why a downloaded setup program was not started.
    enum class Check {
        Ok,
        OutsideDownloadFolder, // missing, or its real path leaves the download folder
        NotRegularFile,        // a link, a folder or a device
        WrongOwner,            // the file or a folder above it has an owner not trusted
        WritableByOthers,      // the file or a folder above it may be changed by others
        NoPublicKey,           // no usable "Update/PublicKey" setting
        NoSignature,           // no readable "<file>.sig"
        BadSignature,
        NoPrivateCopy, // no private folder could take the copy that would run
    };
    // The last error of a start refused by the checks: Windows' "the
    // signature of this file cannot be verified".
    static constexpr kdwin::DWORD ErrorSetupRefused = 577;

    // path: the setup program as the service names it (Windows or native).
    explicit KDSetupVerifier(const std::u16string &path);
    // Removes the private copy unless a started setup program uses it; that
    // one is removed when the program ends.
    ~KDSetupVerifier();
    KDSetupVerifier(const KDSetupVerifier &) = delete;
    KDSetupVerifier &operator=(const KDSetupVerifier &) = delete;

    // Its real path lies in the product's download folder; every folder above
    // it belongs to root or to the running account and nobody else may write
    // it (root's sticky folders excepted); the file and its folder belong to
    // the owner of the service's port file and nobody else may write them;
    // the private copy made from the checked file holds a valid Ed25519
    // signature, "<file>.sig", by the "Update/PublicKey" key.
    Check verify();
    // Starts the verified copy through "runas" with the parameters " -s".
    // False when it did not start, with the last error set (ErrorSetupRefused
    // when verify did not pass).
    bool startElevated();
    // The last error of the start that failed; 0 before one did.
    kdwin::DWORD startError() const { return failure; }

    // The real path that was checked, once it lies in the download folder.
    const QString &checkedPath() const { return checked; }
    // The verified private copy; empty until verify passes.
    const QString &copyPath() const { return copy; }

    static const char *checkName(Check check);

    // Removes the private folders that earlier runs left in the folder for
    // temporary files: only folders of the running account, never through
    // a symbolic link.
    static void removeLeftoverCopies();

    // A public key that cannot be trusted whatever it signs: a point of small
    // order, in any of its encodings.
    static bool weakPublicKey(const QByteArray &key);
    // False for a weak key or a signature that is not 64 bytes.
    static bool signatureValid(const QByteArray &key, const QByteArray &data,
                               const QByteArray &signature);

private:
    void removeCopy();
    // Takes the started process's handle and removes the copy's folder once
    // the process has ended, waiting on a thread of its own.
    void removeCopyWhenEnded(kdwin::HANDLE process);

    std::u16string path;
    QString checked;
    QString copy;
    QString copyFolder;
    Check result = Check::OutsideDownloadFolder;
    bool started = false;
    kdwin::DWORD failure = 0;
};
