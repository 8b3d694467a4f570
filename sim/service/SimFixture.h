// Families for the simulated service to start from: the seed built in code,
// and JSON files (sim/fixtures/*.json) read at run time. Fixture files hold
// password and answer hashes only, never the secrets themselves.
#pragma once

#include "SimUser.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace kdsim {

// Lower-case hex of the password hash of that kind (1 SHA-1, 2 SHA-1 with
// the salt's 4 bytes little-endian after the text, 3 SHA-256), over the
// text's UTF-16LE units and its NUL.
std::u16string passwordHash(const std::u16string &password, uint8_t kind, uint32_t salt = 0);
void setPassword(SimUser &user, const std::u16string &password, uint8_t kind, uint32_t salt = 0);
// Fills answerHash256, answerHash and answerSalt from the answer and salt bytes.
void setAnswer(SimConfig &config, const std::u16string &answer, const QByteArray &salt);

// The categories a level may not change: its blocked groups.
std::set<int32_t> levelBlockedGroups(uint8_t level);
// A profile with the defaults of its level, allowed all week, no quota.
SimUser makeUser(int32_t id, const std::u16string &name, uint8_t level, uint16_t flags,
                 uint32_t rid = 0);

// The service's tree of twelve category groups.
std::vector<KDCategoryGroupRecord> defaultCategoryTree();

// The seed family: a parent (id 1), a default, an offline (logged in) and a
// special profile, and two children, one bound to RID 1001.
SimState seedState();

// A state from fixture JSON. Absent parts take the seed's config-free
// defaults (no users, the default tree, nextId = max id + 1).
bool parseFixture(const QByteArray &json, SimState &state, QString *error = nullptr);
bool loadFixtureFile(const QString &path, SimState &state, QString *error = nullptr);

} // namespace kdsim
