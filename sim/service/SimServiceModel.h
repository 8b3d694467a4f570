// The simulated filtering service's behaviour: it keeps the service's state,
// answers every request the interface sends, announces changes by broadcast
// and misbehaves on demand. The transport (ServiceSimulator) calls the
// handler on its own thread while tests read and change the state from
// theirs, so every public member takes the model's lock.
#pragma once

#include "SimAnswer.h"
#include "SimUser.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kdsim {

// Short packages and foreign or paused packages are the transport's to make
// (ServiceSimulator::Fault), since it writes nothing shorter than a header.
enum class SimFault {
    False,       // 200 with 0 (208 with ok 0); no state change
    WrongType,   // a valid reply of another type (200 {0}, or 212 where 200 is due)
    Delay,       // the normal answer after delayMs
    Silent,      // no reply at all
    Close,       // drop the connection instead of replying
    BadMagic,    // the reply's first 8 bytes are not the magic
    BadCheck,    // valid magic, wrong check text (the transport gives each package of
                 // a longer reply fresh digits: its own fault hook spoils those)
    Truncated,   // correct header, payload one byte short of its layout
    BadUserBlob, // 126: the user record inside 210 has a wrong magic
    IdOverride,  // 100: 208 {ok 1, userId = value}; nothing is added
};

struct SimFaultRule
{
    int code = 0;
    std::optional<int32_t> userId; // only requests about this user
    SimFault mode = SimFault::False;
    int count = 1;     // rules with count 0 are spent
    int delayMs = 0;   // Delay
    int32_t value = 0; // IdOverride
};

// One request as received. The raw bytes may hold a password: tests may
// parse them but never print them.
struct SimRequest
{
    int connectionId = 0;
    int code = 0;
    std::optional<int32_t> userId; // for the requests that name a user
    int parseResult = 0;
    QByteArray raw;
    qint64 receivedMs = 0;
};

class SimServiceModel
{
public:
    // Starts from the seed family of SimFixture.
    SimServiceModel();
    explicit SimServiceModel(const SimState &state);
    ~SimServiceModel();
    SimServiceModel(const SimServiceModel &) = delete;
    SimServiceModel &operator=(const SimServiceModel &) = delete;

    // What the transport calls for every verified request. The handler refers
    // to this model, which must outlive the simulator that calls it.
    RequestHandler handler();
    SimAnswer answer(const QByteArray &request, int connectionId);

    // State.
    SimState state() const;
    void setState(const SimState &state);
    // False, with the reason, when the file cannot be read or is no fixture;
    // the state is then unchanged.
    bool loadFixture(const QString &path, QString *error = nullptr);
    std::optional<SimUser> user(int32_t id) const;
    void setUser(const SimUser &user); // adds or replaces by user.id
    bool removeUser(int32_t id);
    std::vector<int32_t> userIds() const;
    SimConfig config() const;
    void setConfig(const SimConfig &config);
    int32_t nextId() const;
    void setNextId(int32_t id);
    void setCategoryTree(const std::vector<KDCategoryGroupRecord> &tree);
    SimUpdate update() const;
    void setUpdate(const SimUpdate &update);

    // Options.
    void setEchoBroadcasts(bool on); // the broadcasts the real service sends after a change
    bool echoBroadcasts() const;
    void setNewPasswordKind(uint8_t kind); // 1, 2 or 3 (default)
    // The product's ProgramData folder (native) that a finished download
    // leaves its setup program in; empty (the default): the one of the
    // current platform root.
    void setDataFolder(const QString &nativeFolder);

    // Fault injection: the first rule that matches a request and still has a
    // count applies and uses one up.
    void addFault(const SimFaultRule &rule);
    void addFault(int code, SimFault mode, int count = 1, std::optional<int32_t> userId = {});
    void clearFaults();
    int faultsLeft() const;

    // What was received.
    std::vector<SimRequest> requests(int code = 0) const; // 0: every request
    int count(int code) const;
    int count(int code, int32_t userId) const;
    int violations() const;
    void clearLog(); // requests and violations

private:
    struct Exchange;
    void answerRequest(Exchange &x);
    void applyFault(const SimFaultRule &rule, Exchange &x);
    QString setupFile();
    void violation(Exchange &x, const char *reason);

    mutable std::mutex mutex;
    SimState st;
    bool echo = false;
    uint8_t newPasswordKind = 3;
    std::vector<SimFaultRule> faults;
    std::vector<SimRequest> log;
    int violationCount = 0;
    QString dataFolder;
};

} // namespace kdsim
