/*
 * Builds the state the simulated service starts from. Ids 1 to 3 are the fixed profiles, and each
 * id from 4 up to the requested count comes from child(), which derives its name, level and
 * addresses from the id. The parent's password, the secret answer and the shared configuration are
 * then added to the same state.
 */
#include "BenchFamily.h"

#include "KDUserInfo.h"
#include "SimFixture.h"

#include <QByteArray>
#include <QString>

namespace linkbench {

namespace {

constexpr int kPersonalAddresses = 6;

std::u16string text(const QString &value)
{
    return value.toStdU16String();
}

kdsim::SimUser child(int32_t id)
{
    // Id 4 gets level 5, id 5 gets level 1, and so on in turn.
    const uint8_t level = uint8_t(1 + (id % 5)); // child levels 1 to 5
    kdsim::SimUser user = kdsim::makeUser(id, text(QString("Enfant %1").arg(id)), level, 0);
    for (int k = 0; k < kPersonalAddresses; ++k)
        user.personal[text(QString("www.site-%1-%2.fr").arg(id).arg(k))] = uint8_t(k % 2);
    user.normalAllow = {19};
    // Nights blocked: 21:00 to 07:00, every day.
    for (int day = 0; day < 7; ++day) {
        for (int half = 0; half < 48; ++half) {
            if (half < 14 || half >= 42)
                user.planning[size_t(day * 48 + half)] = 0;
        }
    }
    // One entry per day; the larger quotas of the first and last fall on the weekend when the week
    // starts on Sunday.
    user.quotaMinutes = {180, 120, 120, 90, 120, 120, 180};
    user.safeSearch = 1;
    return user;
}

} // namespace

kdsim::SimState benchFamily(int profiles, const std::u16string &parentPassword,
                            const std::u16string &secretAnswer)
{
    kdsim::SimState state;
    kdsim::SimUser parent
        = kdsim::makeUser(ParentId, u"Parent", KD::LevelParent, KDUserInfo::FlagParent);
    kdsim::setPassword(parent, parentPassword, 2, 0x04030201);
    state.users[parent.id] = parent;
    const kdsim::SimUser fixed[] = {
        kdsim::makeUser(2, u"Profil par défaut", KD::LevelAdult, KDUserInfo::FlagDefault),
        kdsim::makeUser(3, u"Hors ligne", KD::LevelUndefined,
                        KDUserInfo::FlagOffline | KDUserInfo::FlagLogged),
    };
    for (const kdsim::SimUser &user : fixed)
        state.users[user.id] = user;
    for (int32_t id = 4; id <= profiles; ++id)
        state.users[id] = child(id);

    state.config.question = u"Couleur préférée ?";
    kdsim::setAnswer(state.config, secretAnswer, QByteArray::fromHex("10203040"));
    state.config.email = u"parent@example.org";
    state.config.allowStatistic = 1;
    // The first id not yet taken, since the profiles use 1 to `profiles`.
    state.nextId = profiles + 1;
    state.categoryTree = kdsim::defaultCategoryTree();
    return state;
}

} // namespace linkbench
