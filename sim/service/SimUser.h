// The state the simulated filtering service keeps: its profiles with every
// setting the interface can change, the parent account's configuration, the
// category tree and the update outcome it will report.
#pragma once

#include "KDCategoryRecord.h"
#include "KDProfileHistory.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kdsim {

// Deliberately odd record shapes for one profile, so the client's readers of
// reply 210 can be driven down their less travelled roads.
struct SimProfileVariant
{
    bool hiddenListsFirst = false; // a HIDDEN list before each real list
    bool omitPersonalRestriction = false;
    int32_t restrictionPeriod = 1;                      // the client looks only under period 1
    std::vector<std::u16string> extraNormalBlockStarts; // raw Start texts, e.g. "abc"
    std::vector<std::u16string> urlsInBothLists;        // in the blocked and the allowed list
    bool planningZeroMinutes = false; // a uniform planning whose span is 0 minutes
};

struct SimUser
{
    int32_t id = 0;
    std::u16string name;
    uint8_t level = 0;
    uint32_t rid = 0;
    uint16_t flags = 0;
    // Lower-case hex, or "NULL"; kind 1 SHA-1, 2 SHA-1 + salt, 3 SHA-256.
    std::u16string passwordHash = u"NULL";
    uint8_t passwordType = 3;
    uint32_t passwordSalt = 0;
    // Address (as the client unified it) -> 1 allowed, 0 blocked.
    std::map<std::u16string, uint8_t> personal;
    // An id is in at most one of the two normal sets.
    std::set<int32_t> normalBlock;
    std::set<int32_t> normalAllow;
    // Categories the profile may not change; by default the level's blocked groups.
    std::set<int32_t> afnorBlock;
    std::set<int32_t> afnorAllow;
    std::array<uint8_t, 336> planning;   // Sunday 00:00 first, 1 allowed
    std::array<int32_t, 7> quotaMinutes; // Sunday first
    int32_t safeSearch = 0;
    std::optional<KDProfileHistory> history; // absent: a made-up week
    SimProfileVariant variant;

    SimUser()
    {
        planning.fill(1);
        quotaMinutes.fill(1440);
    }
};

struct SimConfig
{
    std::u16string question;
    std::u16string answerHash;    // Base64 of SHA-1 over answer UTF-16LE + NUL + salt bytes
    std::u16string answerHash256; // hex SHA-256 of answer UTF-16LE + NUL
    std::u16string answerSalt;    // Base64 of the salt bytes
    std::u16string email;
    uint8_t allowStatistic = 1;
};

struct SimUpdate
{
    int checkResult = 1; // 1 up to date, 2 new version, 3 error
    std::u16string versionText;
    int checkDelayMs = 200;
    bool announceCheck = false;      // broadcast 417 before the result
    bool announceNewVersion = false; // broadcast 421 after a result of 2
    bool downloadAccept = true;
    bool downloadFinishes = true; // false: broadcast 420
    // The file broadcast 419 names. Empty: the model makes one in the
    // product's ProgramData folder ("Download\TutelioSetup.exe") when a
    // download finishes, and names it by its Windows path; run, that setup
    // has the service announce a new category list (513), which restarts
    // the program as a real installation does.
    QString setupFilePath;
    int downloadDelayMs = 300;
    bool announceInstallStop = false; // broadcast 422 after the outcome
};

struct SimState
{
    std::map<int32_t, SimUser> users;
    SimConfig config;
    int32_t nextId = 1;
    std::vector<KDCategoryGroupRecord> categoryTree;
    SimUpdate update;
};

} // namespace kdsim
